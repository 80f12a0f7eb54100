#pragma once
// Pictures of the lookup dialogs with rows, for the host's screenshot mode and for review: each
// dialog is opened the way its Open opens it, on the database behind the alias Data_Base (the demo
// database), drawn once it is on screen with a search typed in, and cancelled.

#include <QImage>
#include <QList>
#include <QString>

namespace lookup {

struct LookupPicture {
    QString name;    // "F_PesquisaGlobal5", ...
    QImage image;    // null when the dialog could not be opened
    QString error;   // why, when it could not
};

QList<LookupPicture> screenshotDemo();

} // namespace lookup

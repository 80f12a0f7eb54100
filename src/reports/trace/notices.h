#pragma once
// The notices of a mock recall: one PDF per customer that received boxes of the last trace (on a
// manifest, moved out), with the plant, the customer, room for what is recalled and why, the
// customer's boxes and their totals. Only customers the user's grants show get one; those hidden
// are counted. A set is written whole or not at all: the folder and the names are checked before
// anything is written, the notices are laid out in a private folder inside it and moved into
// place at the end (none stays if one fails).

#include "common/error.h"

#include <QString>
#include <QStringList>

namespace trace {

class TraceJob;

class NoticeError : public korva::Error {
public:
    explicit NoticeError(const QString &msg) : korva::Error(msg) {}
};

// "aviso-cliente-<code>.pdf"
QString noticeFileName(qint64 customer);

// Why `dir` cannot hold notices (missing, not a folder, not writable), or empty.
QString checkNoticeFolder(const QString &dir);

struct NoticesResult {
    QStringList files;             // written, in the trace's customer order
    qint64 boxes = 0;              // the boxes they list
    qint64 hiddenCustomers = 0;    // customers with delivered boxes the user's grants hide
    qint64 hiddenBoxes = 0;
};

// Writes the notices of the job's last run (which found rows) into `dir`. NoticeError with the
// reason when the folder cannot take them or holds a file of one of their names; nothing is
// left in the folder then.
NoticesResult writeNotices(TraceJob &job, const QString &dir);

// "3 avisos gravados em DIR", and the customers left without one.
QString noticesMessage(const NoticesResult &r, const QString &dir);

} // namespace trace

#pragma once
// The product-line dialog of the shipping report: every product line in a grid where several rows
// can be selected; "&Ok" writes the chosen codes, joined by commas in list order, into the
// report form's line field; "&Sair" and Esc leave the field as it was.

#include "forms/base_forms.h"

#include "db/query.h"

#include <QPointer>

class QLineEdit;
class QToolButton;

namespace ui { class DataGrid; }

namespace shipping {

// Layout only: the two tool-bar buttons and the grid.
class TCF_RExpedicaoLinhas : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TCF_RExpedicaoLinhas(QWidget *parent = nullptr);

    QToolButton *SpeedButton1 = nullptr;   // "Selecionar &Tudo"
    QToolButton *SpeedButton2 = nullptr;   // "&Ok"
    ui::DataGrid *DBGrid1 = nullptr;
};

class TF_RExpedicaoLinhas : public TCF_RExpedicaoLinhas {
    Q_OBJECT
public:
    // `sEdit1` is the report form's line field, written by "&Ok"; the owner is the report form.
    TF_RExpedicaoLinhas(QLineEdit *sEdit1, QWidget *owner);
    ~TF_RExpedicaoLinhas() override;

    db::Query Q_Linhas;

    void FormShow(QObject *sender) override;
    // Selects every row (rows selected before stay selected); the current row ends on the last.
    void SpeedButton1Click(QObject *sender);
    // Writes the selected codes into the line field and closes.
    void SpeedButton2Click(QObject *sender);

    // The codes of the selected rows, in list order, joined by commas.
    QString codigosSelecionados() const;

private:
    QPointer<QLineEdit> sEdit1_;
};

} // namespace shipping

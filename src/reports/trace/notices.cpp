/*
 * Turns the shipped boxes of a finished trace into one PDF per customer. readNotices groups the
 * box rows in memory, and writeNotices then prints the groups one after another through a single
 * layout, changing its captions and data each time. The PDFs are first made in a temporary folder
 * inside the destination and renamed into it only once all are printed. The job must have run
 * before, since its totals, company name and user are read here. Failures found along the way
 * leave as NoticeError.
 */
#include "reports/trace/notices.h"

#include "reports/trace/composition.h"
#include "reports/trace/job.h"

#include "db/format.h"
#include "db/query.h"
#include "report/layout.h"
#include "report/model.h"
#include "report/output.h"
#include "report/pipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace trace {

namespace {

// The fields of a notice's rows, as the layout names them.
const QStringList kFields{QStringLiteral("CAIXA"),         QStringLiteral("RASTREABILIDADE"), QStringLiteral("PRODUTO"),
                          QStringLiteral("PESO"),          QStringLiteral("NUMERO_PEDIDO"),   QStringLiteral("NUMERO_ROMANEIO"),
                          QStringLiteral("NOTA_SAIDA"),    QStringLiteral("DATA_EXPEDICAO")};

struct Notice {
    qint64 customer = 0;
    QString heading;   // "Cliente: 12 - NAME - CITY - UF"
    std::vector<std::vector<db::Value>> rows;
    double kg = 0;
};

// The delivered boxes per customer, in the trace's order.
std::vector<Notice> readNotices(TraceJob &job)
{
    std::vector<Notice> out;
    std::unique_ptr<db::Query> q = job.openBoxRows();
    auto field = [&q](const char *name) -> const db::Field & { return q->fieldByName(QString::fromLatin1(name)); };
    for (; !q->eof(); q->next()) {
        // The loop stops at the first row not shipped instead of skipping it, so a shipped row
        // after that one would be lost. The query's order has to keep shipped boxes in front.
        if (field("EXPEDIDA").asInteger() != 1)
            break;   // the boxes not shipped come last
        const qint64 customer = field("CODIGO_CLIENTE").asInteger();
        // Only the latest notice is compared, so a customer's rows must be adjacent. Customers 12,
        // 12, 15 make two notices; 12, 15, 12 would make three, two of them with the same file
        // name.
        if (out.empty() || out.back().customer != customer) {
            Notice n;
            n.customer = customer;
            // One arg() call with all the strings replaces the markers in a single pass, so a "%1"
            // inside a customer's name stays as it is.
            n.heading = QStringLiteral("Cliente: %1 - %2 - %3")
                            .arg(QString::number(customer), field("RAZAO_CLIENTE").asString(), field("CIDADE_CLIENTE").asString());
            out.push_back(std::move(n));
        }
        Notice &n = out.back();
        const double kg = field("PESO").asFloat();
        n.kg += kg;
        // The values follow the order of kFields, because MemoryPipeline is given the names and
        // the rows separately. A field added or moved in one list must change in the other.
        n.rows.push_back({field("CAIXA").value(), field("RASTREABILIDADE").value(),
                          db::Value::text(field("COD_PRODUTO").asString() + QLatin1Char(' ') + field("DESC_PRODUTO").asString()),
                          db::Value::floating(kg), field("NUMERO_PEDIDO").value(), field("NUMERO_ROMANEIO").value(),
                          field("NOTA_SAIDA").value(), field("DATA_EXPEDICAO").value()});
    }
    return out;
}

// Takes back the notices already moved into place.
void removeAll(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

} // namespace

QString noticeFileName(qint64 customer)
{
    return QStringLiteral("aviso-cliente-%1.pdf").arg(customer);
}

QString checkNoticeFolder(const QString &dir)
{
    const QFileInfo info(dir);
    if (dir.isEmpty())
        return QStringLiteral("informe a pasta dos avisos");
    if (!info.exists())
        return QStringLiteral("a pasta não existe");
    if (!info.isDir())
        return QStringLiteral("não é uma pasta");
    // As for an output file: root may write anything, so for root a folder nobody may write counts
    // as protected too.
    const QByteArray native = QFile::encodeName(dir);
    struct stat st;
    // Creating a file in a folder takes both write and search permission, hence W_OK with X_OK.
    // access() grants root a folder of mode 0555, so for root the mode bits are read as well, and
    // with no write bit set it is denied.
    const bool denied = ::access(native.constData(), W_OK | X_OK) != 0
                        || (::geteuid() == 0 && ::stat(native.constData(), &st) == 0
                            && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    if (denied)
        return QStringLiteral("a pasta está protegida contra gravação (sem permissão)");
    return {};
}

NoticesResult writeNotices(TraceJob &job, const QString &dir)
{
    // Only builds the exception; the caller throws it, so the end of the path stays visible at
    // each use.
    auto refuse = [&dir](const QString &why) {
        return NoticeError(QStringLiteral("Avisos: não foi possível gravar em %1: %2").arg(dir, why));
    };
    // The command line has already asked this before the trace ran. Asking again catches a folder
    // removed or protected since then, and covers callers that did not ask.
    if (const QString why = checkNoticeFolder(dir); !why.isEmpty())
        throw refuse(why);
    const std::vector<Notice> notices = readNotices(job);
    NoticesResult result;
    result.hiddenCustomers = job.result().totals.ocultasExpedidas.customers;
    result.hiddenBoxes = job.result().totals.ocultasExpedidas.boxes;

    // Every name free before anything is written.
    const QDir folder(dir);
    QStringList taken;
    for (const Notice &n : notices) {
        const QString path = folder.filePath(noticeFileName(n.customer));
        // exists() follows symbolic links and answers false for a link whose target is gone. The
        // second test makes such a link count as a taken name too.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            taken << noticeFileName(n.customer);
    }
    if (!taken.isEmpty())
        throw refuse(QStringLiteral("já existe%1 %2 (nada foi gravado: mova ou apague os avisos anteriores)")
                         .arg(taken.size() > 1 ? QStringLiteral("m") : QString(), taken.join(QStringLiteral(", "))));

    initResources();
    std::unique_ptr<report::Report> layout = report::loadLayout(QStringLiteral(":/trace/layouts/aviso.json"));
    report::Report &r = *layout;
    // Shared by the two handlers below, which hold it by reference, so it must outlive every
    // print. One layout serves all customers: the flag has to be raised again for each report, or
    // only the first customer's notice would show the region.
    bool firstPage = true;
    r.bindHandler(QStringLiteral("AvisoBeforePrint"), [&firstPage](report::EventSender &) { firstPage = true; });
    // What is recalled and why: room for it on the first page only.
    r.bindHandler(QStringLiteral("CabecalhoAvisoBeforePrint"), [&r, &firstPage](report::EventSender &) {
        r.element(QStringLiteral("ppRegionMotivo")).visible = firstPage;
        firstPage = false;
    });
    r.element(QStringLiteral("ppLabelEmpresa")).caption = job.companyName();
    r.element(QStringLiteral("ppLabelUsuario")).caption = QStringLiteral("Usuário: ") + job.runUser();
    r.author = job.runUser();

    // Laid out in a private folder beside the names, then moved into place.
    QTemporaryDir staging(folder.filePath(QStringLiteral(".avisos-XXXXXX")));
    // QTemporaryDir deletes itself with its contents when it goes out of scope, so any throw from
    // here on also clears the PDFs not yet moved.
    if (!staging.isValid())
        throw refuse(staging.errorString());
    QStringList staged;
    for (const Notice &n : notices) {
        // These rows live for one pass of the loop while the layout is handed their address. Each
        // pass therefore binds its own before printing, and the binding is cleared after the loop.
        report::MemoryPipeline rows(kFields, n.rows);
        r.bindPipeline(QStringLiteral("ppAviso"), &rows);
        r.element(QStringLiteral("ppLabelCliente")).caption = n.heading;
        r.element(QStringLiteral("ppLabelTotal")).caption =
            QStringLiteral("Total: %1, %2 kg líquidos")
                .arg(TraceJob::counted(qint64(n.rows.size()), QStringLiteral("caixa"), QStringLiteral("caixas")),
                     db::formatFloat(QStringLiteral("#,0.000"), n.kg));
        r.documentTitle = QStringLiteral("Aviso de recolhimento - cliente %1").arg(n.customer);
        const QString path = staging.filePath(noticeFileName(n.customer));
        try {
            report::writePdf(r, path);
        } catch (const korva::Error &e) {
            // Rethrown as NoticeError, the type main.cpp catches around writeNotices, with the
            // folder added to the reason.
            throw refuse(e.message());
        }
        staged << path;
        result.boxes += qint64(n.rows.size());
    }
    r.bindPipeline(QStringLiteral("ppAviso"), nullptr);
    for (const QString &from : staged) {
        const QString to = folder.filePath(QFileInfo(from).fileName());
        // rename() never replaces a file that appeared meanwhile.
        if (!QFile::rename(from, to)) {
            // If the third rename fails, the two files already in place are deleted, and the rest
            // go with the temporary folder. result.files lists only names this call has moved, so
            // nobody else's file is touched.
            removeAll(result.files);
            throw refuse(QStringLiteral("%1 não pôde ser movido para o lugar (nada foi gravado)").arg(QFileInfo(to).fileName()));
        }
        result.files << to;
    }
    return result;
}

QString noticesMessage(const NoticesResult &r, const QString &dir)
{
    QString s = QStringLiteral("%1 em %2 (%3)")
                    .arg(TraceJob::counted(r.files.size(), QStringLiteral("aviso gravado"), QStringLiteral("avisos gravados")), dir,
                         TraceJob::counted(r.boxes, QStringLiteral("caixa"), QStringLiteral("caixas")));
    if (r.hiddenCustomers > 0)
        s += QStringLiteral("; %1 com %2 fora do seu acesso: sem aviso para essas caixas (peça os avisos a quem vê todas "
                            "as regiões e equipes de venda)")
                 .arg(TraceJob::counted(r.hiddenCustomers, QStringLiteral("cliente"), QStringLiteral("clientes")),
                      TraceJob::counted(r.hiddenBoxes, QStringLiteral("caixa expedida"), QStringLiteral("caixas expedidas")));
    return s;
}

} // namespace trace

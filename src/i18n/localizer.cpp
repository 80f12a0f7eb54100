/*
 * Parses sectioned text into one hash table per language and answers Qt's text lookups from the
 * selected table. Loading replaces the tables and drops the selection, so a language has to be
 * chosen again after each load. Once active, the nested translator passes Qt's lookups back to
 * translate(), which answers only while a language is selected.
 */
#include "i18n/localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTranslator>

namespace i18n {

// Holds no texts of its own, only a reference to its owner, so a new selection or a reload counts
// from the next lookup on. Context, disambiguation and plural number are ignored: the same source
// text has one translation everywhere.
class Localizer::Translator : public QTranslator {
public:
    explicit Translator(const Localizer &owner) : owner_(owner) {}
    QString translate(const char *, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        if (!sourceText)
            return {};
        return owner_.translate(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return owner_.index_ < 0; }

private:
    const Localizer &owner_;
};

Localizer::Localizer() : translator_(std::make_unique<Translator>(*this)) {}

Localizer::~Localizer()
{
    setActive(false);
}

void Localizer::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LocalizerError(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                                 .arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    // readAll() returns whatever it got and throws nothing, so a read that broke off shows only in
    // the file's error state.
    if (f.error() != QFileDevice::NoError)
        throw LocalizerError(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                                 .arg(path, f.errorString()));
    loadFromData(data, path);
}

namespace {

// Undoes the escapes of one side of a line; false on an unknown or dangling escape.
bool unescape(const QString &in, QString &out)
{
    out.clear();
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none
        // and fails.
        if (++i >= in.size())
            return false;
        switch (in.at(i).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '=': out += QLatin1Char('='); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 's': out += QLatin1Char(' '); break;
        default: return false;
        }
    }
    return true;
}

// Position of the first '=' that is not escaped; -1 when none.
qsizetype splitPos(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // An escaped character is stepped over together with its backslash, so "a\=b=c" splits at
        // position 4, not 2.
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

void Localizer::loadFromData(const QByteArray &data, const QString &origin)
{
    auto fail = [&origin](int line, const QString &why) {
        return LocalizerError(QStringLiteral("Arquivo de tradução \"%1\" inválido na linha %2: %3")
                                  .arg(origin).arg(line).arg(why));
    };

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw LocalizerError(QStringLiteral("Arquivo de tradução \"%1\" inválido: o texto não está em UTF-8")
                                 .arg(origin));
    // A mark left in the text would become part of the first line and hide its '['.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Filled aside and moved into the member after the last line, so an exception on the way
    // leaves the tables and the selection untouched.
    std::vector<Language> langs;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n + 1);
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        // The first character decides the kind of line, and no escape exists for it, so a source
        // text cannot begin with ';', '#' or '['.
        if (t.startsWith(QLatin1Char('['))) {
            // "[]" has two characters and fails here; "[ ]" has three, passes, and is caught by
            // the empty-name check.
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3)
                throw fail(lineNo, QStringLiteral("nome de seção malformado"));
            const QString name = t.mid(1, t.size() - 2).trimmed();
            if (name.isEmpty())
                throw fail(lineNo, QStringLiteral("nome de seção vazio"));
            for (const Language &l : langs)
                if (l.name.compare(name, Qt::CaseInsensitive) == 0)
                    throw fail(lineNo, QStringLiteral("seção \"%1\" repetida").arg(name));
            langs.push_back({name, {}});
            continue;
        }
        if (langs.empty())
            throw fail(lineNo, QStringLiteral("texto fora de uma seção"));
        const qsizetype eq = splitPos(t);
        if (eq < 0)
            throw fail(lineNo, QStringLiteral("falta o sinal '='"));
        QString source, translation;
        // Each side is trimmed before its escapes are undone, so a blank written as "\s" at an
        // edge survives. Splitting also comes first, while "\=" can still be told from the
        // separator.
        if (!unescape(t.left(eq).trimmed(), source) || !unescape(t.mid(eq + 1).trimmed(), translation))
            throw fail(lineNo, QStringLiteral("sequência de escape inválida"));
        if (source.isEmpty())
            throw fail(lineNo, QStringLiteral("texto de origem vazio"));
        // A source text repeated within a section replaces the earlier translation.
        langs.back().texts.insert(source, translation);
    }
    languages_ = std::move(langs);
    // The old index could point past the end of the new list.
    index_ = -1;
}

QStringList Localizer::languages() const
{
    QStringList names;
    for (const Language &l : languages_)
        names << l.name;
    return names;
}

void Localizer::setLanguageIndex(int index)
{
    const int count = static_cast<int>(languages_.size());
    if (count == 0 || index < 0)
        index_ = -1;
    else
        index_ = index < count ? index : count - 1;
}

QString Localizer::languageName() const
{
    return index_ >= 0 ? languages_.at(index_).name : QString();
}

void Localizer::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    if (on) {
        installed_ = QCoreApplication::instance() && QCoreApplication::installTranslator(translator_.get());
    } else if (installed_) {
        // The application object may already be gone when this one is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator_.get());
        installed_ = false;
    }
}

QString Localizer::translate(const QString &source) const
{
    if (!active_ || index_ < 0)
        return {};
    // A missing text gives a null string, on which Qt goes on to the next translator and finally
    // to the source text.
    return languages_.at(index_).texts.value(source);
}

QTranslator *Localizer::translator() const
{
    return translator_.get();
}

} // namespace i18n

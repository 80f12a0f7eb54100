#pragma once
// Command lines read with QCommandLineParser the way every program of the project reads them:
// before any application object exists (parse(), never process()), "--name VALUE" or
// "--name=VALUE", a value taken as given even when it starts with '-' ("--nome -platform"), "--"
// ending the options. An option with a value given twice is refused naming it, unless the program
// declares it a list (its values joined by commas into one use: "--lotes 1 --lotes 2" reads as
// "--lotes 1,2") or repeatable (one use per occurrence: "--plugin A --plugin B"). A switch given
// twice is the switch. Long names take two dashes, a name
// of one letter ("-h") one dash; "-name" and "--h" are unknown options, as "-abc" is (no compacted
// short options). The program words its own messages from the failure.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korva {

// One use of an option, in command-line order.
struct OptionUse {
    QString name;      // the option's last (long) name, e.g. "help" for "-h"
    QString spelled;   // as typed, without "=value": "--romaneio", "-h"
    QString value;     // empty for an option without a value
};

// Which options with a value may be given more than once (names without dashes).
struct RepeatRules {
    QStringList lists;        // values joined by commas into the first use
    QStringList repeatable;   // one use per occurrence
};

struct ParsedOptions {
    enum class Failure { None, Unknown, MissingValue, UnexpectedValue, Repeated };
    Failure failure = Failure::None;
    QString argument;   // the first argument that failed: as typed (Unknown), the option (the others)
    QList<OptionUse> uses;   // on a failure, those before it (their own mistakes come first)
    QStringList positional;
    bool ok() const { return failure == Failure::None; }
};

// Without `positional`, an argument that is neither an option nor its value ("--" too) is unknown.
inline ParsedOptions parseOptions(const QList<QCommandLineOption> &options, const QStringList &args,
                                  bool positional = false, const RepeatRules &repeats = {})
{
    ParsedOptions out;
    QHash<QString, qsizetype> byName;
    for (qsizetype i = 0; i < options.size(); ++i)
        for (const QString &n : options[i].names())
            byName.insert(n, i);

    // The first argument the parser would not take, in command-line order (the parser itself
    // reports failures by kind, and reads "-name" as "--name"); the options before it are read.
    qsizetype end = args.size();
    auto fail = [&](ParsedOptions::Failure f, qsizetype at, const QString &argument) {
        out.failure = f;
        out.argument = argument;
        end = at;
    };
    bool ended = false;
    for (qsizetype i = 0; i < args.size() && out.ok(); ++i) {
        const QString &a = args[i];
        if (ended || !a.startsWith(QLatin1Char('-')) || a.size() == 1 || a == QLatin1String("--")) {
            if (!positional)
                fail(ParsedOptions::Failure::Unknown, i, a);
            ended = ended || a == QLatin1String("--");
            continue;
        }
        const qsizetype dashes = a.startsWith(QLatin1String("--")) ? 2 : 1;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = a.mid(dashes, eq < 0 ? -1 : eq - dashes);
        const auto it = byName.constFind(name);
        if (it == byName.cend() || (name.size() == 1) != (dashes == 1)) {
            fail(ParsedOptions::Failure::Unknown, i, a);
            continue;
        }
        const bool takesValue = !options[*it].valueName().isEmpty();
        if (takesValue && eq < 0 && i + 1 >= args.size())
            fail(ParsedOptions::Failure::MissingValue, i, a);
        else if (takesValue && eq < 0)
            ++i;
        else if (!takesValue && eq >= 0)
            fail(ParsedOptions::Failure::UnexpectedValue, i, a.left(eq));
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(options);
    if (!parser.parse(QStringList{QString()} + args.first(end))) {   // not reached: the walk stops first
        out.failure = ParsedOptions::Failure::Unknown;
        out.argument = parser.errorText();
        return out;
    }
    QHash<qsizetype, qsizetype> taken;   // values read so far, per option
    for (const QString &typed : parser.optionNames()) {
        const qsizetype index = byName.value(typed);
        const QCommandLineOption &o = options[index];
        OptionUse use{o.names().constLast(), (typed.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + typed, {}};
        if (!o.valueName().isEmpty())
            use.value = parser.values(typed).value(taken[index]++);
        out.uses.append(use);
    }
    out.positional = parser.positionalArguments();

    // Repeated options by the program's rules; the first refused repetition ends the uses.
    QList<OptionUse> kept;
    QHash<QString, qsizetype> firstUse;
    for (const OptionUse &use : std::as_const(out.uses)) {
        const bool takesValue = !options[byName.value(use.name)].valueName().isEmpty();
        const auto seen = firstUse.constFind(use.name);
        if (!takesValue || seen == firstUse.cend() || repeats.repeatable.contains(use.name)) {
            if (seen == firstUse.cend())
                firstUse.insert(use.name, kept.size());
            kept.append(use);
        } else if (repeats.lists.contains(use.name)) {
            kept[*seen].value += QLatin1Char(',') + use.value;
        } else {
            out.failure = ParsedOptions::Failure::Repeated;
            out.argument = use.spelled;
            break;
        }
    }
    out.uses = kept;
    return out;
}

// The Portuguese programs' message for a failure ("" when none): the option or argument as typed;
// `seeHelp` appends " (veja --help)" to an unknown one.
inline QString optionFailureText(const ParsedOptions &parsed, bool seeHelp = true)
{
    switch (parsed.failure) {
    case ParsedOptions::Failure::None:
        break;
    case ParsedOptions::Failure::Unknown:
        return QStringLiteral("opção desconhecida: %1").arg(parsed.argument)
               + (seeHelp ? QStringLiteral(" (veja --help)") : QString());
    case ParsedOptions::Failure::MissingValue:
        return QStringLiteral("%1: falta o valor").arg(parsed.argument);
    case ParsedOptions::Failure::UnexpectedValue:
        return QStringLiteral("%1: esta opção não leva valor").arg(parsed.argument);
    case ParsedOptions::Failure::Repeated:
        return QStringLiteral("%1: a opção foi dada mais de uma vez (dê um valor só)").arg(parsed.argument);
    }
    return {};
}

} // namespace korva

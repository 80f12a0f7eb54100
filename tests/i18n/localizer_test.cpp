/*
 * Checks a translator that reads its texts from an ini-like file with one section per language.
 * Loading fills the list of languages, setLanguageIndex picks one by its position in the file, and
 * setActive puts the translator on the application or takes it off. The tests cover the file
 * syntax, the limits of the index, errors that name the file and line, and the answers Qt gets
 * through QCoreApplication::translate.
 */
#include "i18n/localizer.h"
#include "../support/test_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace i18n;

namespace {

// Mixes what the parser must accept: a UTF-8 byte order mark, both line endings, both comment
// signs and blanks around names and values. Escapes work on both sides of the '=': a\=b is the
// source text a=b, and c\sd\ne becomes "c d", a line break and "e".
const char *kTwoLanguages =
    "\xEF\xBB\xBF; toolkit texts\r\n"
    "[English]\r\n"
    "Cancel=Cancel\r\n"
    "\r\n"
    "[Portugu\xC3\xAAs]\r\n"
    "# standard buttons\n"
    "  Cancel =  Cancelar \n"
    "&Yes=&Sim\n"
    "a\\=b=c\\sd\\ne\n"
    "Save \\\\ close=Salvar e fechar\n";

} // namespace

TEST(Localizer, ParsesSectionsInFileOrderAndSelectsByIndex)
{
    Localizer loc;
    loc.loadFromData(kTwoLanguages, "mem");
    EXPECT_EQ(loc.languages(), QStringList({"English", QString::fromUtf8("Português")}));
    loc.setLanguageIndex(1);
    loc.setActive(true);
    EXPECT_EQ(loc.translate("Cancel"), "Cancelar");
    EXPECT_EQ(loc.translate("&Yes"), "&Sim");
    EXPECT_EQ(loc.translate("a=b"), "c d\ne");
    EXPECT_EQ(loc.translate("Save \\ close"), "Salvar e fechar");
    // A text that is not in the section gives an empty string, not the source text.
    EXPECT_EQ(loc.translate("Unknown"), "");
    loc.setLanguageIndex(0);
    EXPECT_EQ(loc.translate("Cancel"), "Cancel");
    // Only the second section has &Yes, and the first does not fall back on it.
    EXPECT_EQ(loc.translate("&Yes"), "");
}

TEST(Localizer, IndexPastTheLastLanguage)
{
    struct Case {
        const char *file;
        int expected;
        const char *name;
    };
    // Each case asks for index 1. One language brings it down to 0, three leave it at 1, and a
    // file without sections gives -1 and an empty name.
    const Case cases[] = {
        {"[Only]\nOK=Certo\n", 0, "Only"},
        {"; nothing but a comment\n", -1, ""},
        {"", -1, ""},
        {"[A]\n[B]\n[C]\n", 1, "B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Localizer loc;
        loc.loadFromData(c.file, "mem");
        loc.setLanguageIndex(1);
        EXPECT_EQ(loc.languageIndex(), c.expected);
        EXPECT_EQ(loc.languageName(), c.name);
    }
}

TEST(Localizer, InvalidFilesNameTheLine)
{
    struct Case {
        QByteArray file;
        const char *fragment;
    };
    const Case cases[] = {
        {"OK=Certo\n", "linha 1"},                       // outside a section
        {"[Pt]\nOK Certo\n", "linha 2"},                 // no '='
        {"[Pt]\n=Certo\n", "linha 2"},                   // empty source text
        {"[Pt]\nOK=Cer\\qto\n", "linha 2"},              // unknown escape
        {"[Pt]\nOK=Certo\\\n", "linha 2"},               // dangling escape
        {"[Pt]\n\n[pt]\n", "linha 3"},                   // repeated section
        {"[Pt\n", "linha 1"},                            // malformed header
        {"[ ]\n", "linha 1"},                            // empty section name
        {"[Pt]\nOK=Certo\xff\xfe\n", "UTF-8"},           // not UTF-8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.constData());
        Localizer loc;
        // A good file is loaded first, so that the check after the failed load can tell whether
        // its languages survived.
        loc.loadFromData("[Keep]\nOK=Kept\n", "good");
        try {
            loc.loadFromData(c.file, "/x/traducaodevexpress.ini");
            ADD_FAILURE() << "accepted";
        } catch (const LocalizerError &e) {
            EXPECT_TRUE(e.message().contains(c.fragment)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("/x/traducaodevexpress.ini"));
        }
        // A file is taken whole or not at all: the [Pt] section read before a bad line must not
        // show up here.
        EXPECT_EQ(loc.languages(), QStringList{"Keep"});   // previous languages kept
    }
}

TEST(Localizer, UnreadableFileFails)
{
    QTemporaryDir dir;
    Localizer loc;
    // A folder where the file should be cannot be read as a file.
    EXPECT_THROW(loc.loadFromFile(dir.path()), LocalizerError);
    EXPECT_THROW(loc.loadFromFile(dir.filePath("missing.ini")), LocalizerError);
}

TEST(Localizer, InstalledTranslatorAnswersTheToolkit)
{
    // Translators are installed on the application object, so it has to exist first.
    testApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("traducaodevexpress.ini");
    {
        // The inner block closes the file, which writes out its buffer before loadFromFile reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTwoLanguages);
    }
    {
        Localizer loc;
        loc.loadFromFile(path);
        loc.setLanguageIndex(1);
        // Loading and choosing a language is not enough; until setActive(true) Qt still gets the
        // source text.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
        loc.setActive(true);
        EXPECT_TRUE(loc.installed());
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
        // The file has no contexts, so the same entries answer for QPlatformTheme and
        // QDialogButtonBox.
        EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "&Yes"), "&Sim");
        // Qt falls back on the source text when a translator returns a null string, as it must for
        // a text the file lacks.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Help"), "Help");
        loc.setActive(false);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
        // Switched on again so that the localizer is still installed when the block ends and
        // destroys it.
        loc.setActive(true);
    }
    // Destroying an active localizer takes its translator off the application.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

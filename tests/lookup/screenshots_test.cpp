// Every lookup dialog draws with rows; the pictures are kept under the build folder for review.

#include "lookup/screenshots.h"
#include "lookup_fixture.h"

#include <QDir>

using namespace lookuptest;

// Renders the demo pictures of the lookup dialogs, checks that each came out without an error and
// wider than 400 pixels, and saves it as a PNG named after it.
class Screenshots : public CustomerDb {};

TEST_F(Screenshots, EveryDialogDrawsWithRows)
{
    const QString dir = QStringLiteral(KORVA_BINARY_DIR "/lookup-screens");
    QDir().mkpath(dir);
    const QList<lookup::LookupPicture> pictures = lookup::screenshotDemo();
    // An empty list would skip the loop and pass with nothing checked.
    ASSERT_FALSE(pictures.isEmpty());
    for (const lookup::LookupPicture &p : pictures) {
        EXPECT_TRUE(p.error.isEmpty()) << p.name.toStdString() << ": " << p.error.toStdString();
        ASSERT_FALSE(p.image.isNull()) << p.name.toStdString();
        EXPECT_GT(p.image.width(), 400);
        p.image.save(dir + QLatin1Char('/') + p.name + QStringLiteral(".png"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

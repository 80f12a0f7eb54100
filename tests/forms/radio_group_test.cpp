// TRadioGroup: the chosen item, its signals (changed only when the index moves) and the silent
// setItemIndex.

#include "forms/radio_group.h"
#include "../support/test_app.h"

#include <QRadioButton>
#include <gtest/gtest.h>

#include <vector>

TEST(RadioGroup, ClicksSignalTheItemAndChangeOnlyWhenTheIndexMoves)
{
    testApp();
    forms::TRadioGroup group(QStringLiteral("rdgQuebra"), QStringLiteral("Quebra por"),
                             {QStringLiteral("Linha"), QStringLiteral("Pedido"), QStringLiteral("Cliente")}, 2, nullptr);
    ASSERT_EQ(group.count(), 3);
    EXPECT_EQ(group.item(1)->objectName(), QStringLiteral("rdgQuebra1"));
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.item(0)->isChecked());
    EXPECT_EQ(group.item(3), nullptr);

    std::vector<int> clicked, changed;
    QObject::connect(&group, &forms::TRadioGroup::clicked, [&](int i) { clicked.push_back(i); });
    QObject::connect(&group, &forms::TRadioGroup::changed, [&](int i) { changed.push_back(i); });

    group.item(2)->click();
    group.item(2)->click();
    group.item(0)->click();
    EXPECT_EQ(clicked, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(changed, (std::vector<int>{2, 0}));
    EXPECT_EQ(group.ItemIndex(), 0);

    // Set from code: no signal; an index out of range changes nothing.
    group.setItemIndex(1);
    group.setItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.item(1)->isChecked());
    EXPECT_EQ(clicked.size(), 3u);
    EXPECT_EQ(changed.size(), 2u);
}

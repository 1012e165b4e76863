/*
 * Checks the rules that tie a place in the contents tree to a chapter: entryAt turns an index into
 * a heading, a document or nothing, while entryIndex and entryItem convert between tree items and
 * indexes. Both sides must count in the same pre-order, or a choice would open the wrong chapter.
 * The trees here are small and built by hand, so their indexes do not match the book's.
 */
#include "contents/ContentsTable.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace karnowex::contents;

TEST(ContentsTable, TheSelectionRuleCoversEveryIndex) {
    // Index -> what choosing it does: "" for a section heading, the chapter otherwise.
    const char* expected[31] = {
        "",       "DOC_1",  "DOC_2",  "DOC_3",  "DOC_4",  "",       "DOC_5",  "DOC_6",
        "DOC_7",  "DOC_8",  "DOC_9",  "DOC_10", "DOC_11", "DOC_12", "DOC_13", "DOC_14",
        "DOC_15", "DOC_16", "DOC_17", "DOC_18", "DOC_19", "DOC_20", "DOC_21", "DOC_28",
        "",       "DOC_22", "DOC_23", "DOC_24", "DOC_25", "DOC_26", "DOC_27",
    };
    for (int index = 0; index < 31; ++index) {
        const Entry entry = entryAt(index);
        const std::string_view want = expected[index];
        EXPECT_EQ(entry.kind, want.empty() ? EntryKind::Heading : EntryKind::Document) << index;
        EXPECT_EQ(entry.document, want) << index;
    }
    // Just outside both ends and far beyond. The -1 matters because entryIndex returns it when
    // there is no such item, so its result can go straight into entryAt.
    for (int index : {-1, 31, 32, 1000}) {
        EXPECT_EQ(entryAt(index).kind, EntryKind::None) << index;
        EXPECT_TRUE(entryAt(index).document.empty()) << index;
    }
}

TEST(ContentsTable, EntryIndexCountsInPreOrderWithCollapsedEntries) {
    QTreeWidget tree;
    auto* first = new QTreeWidgetItem(&tree, {"first"});
    auto* a = new QTreeWidgetItem(first, {"a"});
    auto* b = new QTreeWidgetItem(first, {"b"});
    auto* b1 = new QTreeWidgetItem(b, {"b1"});
    auto* second = new QTreeWidgetItem(&tree, {"second"});
    auto* c = new QTreeWidgetItem(second, {"c"});
    // Closed sections must not alter the count, which follows the structure and not the visible
    // rows: b1 is 3, so second is 4.
    tree.collapseAll();

    EXPECT_EQ(entryIndex(tree, first), 0);
    EXPECT_EQ(entryIndex(tree, a), 1);
    EXPECT_EQ(entryIndex(tree, b), 2);
    EXPECT_EQ(entryIndex(tree, b1), 3);
    EXPECT_EQ(entryIndex(tree, second), 4);
    EXPECT_EQ(entryIndex(tree, c), 5);
    EXPECT_EQ(entryIndex(tree, nullptr), -1);
    // Belongs to no tree, so a search finds nothing and must end in -1, as for null.
    QTreeWidgetItem stranger({"not in the tree"});
    EXPECT_EQ(entryIndex(tree, &stranger), -1);
}

TEST(ContentsTable, AnEntryIsFoundAndChosenByItsIndex) {
    QTreeWidget tree;
    auto* first = new QTreeWidgetItem(&tree, {"first"});
    new QTreeWidgetItem(first, {"a"});
    auto* second = new QTreeWidgetItem(&tree, {"second"});
    auto* c = new QTreeWidgetItem(second, {"c"});
    tree.collapseAll();
    // Going from index to item and back must give the same number for all four items.
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(entryIndex(tree, entryItem(tree, index)), index);
    EXPECT_EQ(entryItem(tree, 4), nullptr);
    EXPECT_EQ(entryItem(tree, -1), nullptr);

    // Chosen inside a collapsed section: the section opens, as a reader would have it.
    EXPECT_TRUE(chooseEntry(tree, 3));
    EXPECT_EQ(tree.currentItem(), c);
    EXPECT_TRUE(second->isExpanded());
    EXPECT_FALSE(first->isExpanded());
    EXPECT_FALSE(chooseEntry(tree, 4));
    // A refused index leaves the earlier choice current.
    EXPECT_EQ(tree.currentItem(), c);
}

#include "contents/ContentsTable.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <array>

namespace karnowex::contents {

namespace {

constexpr Entry heading{EntryKind::Heading, {}};
constexpr Entry doc(std::string_view name) {
    return {EntryKind::Document, name};
}

// Written out entry by entry rather than computed from the index: the headings shift the
// numbers, and IFRS 16 (index 23) sits among the standards while its chapter is "DOC_28".
constexpr std::array<Entry, 31> table{
    heading,       doc("DOC_1"),  doc("DOC_2"),  doc("DOC_3"),  doc("DOC_4"),  heading,
    doc("DOC_5"),  doc("DOC_6"),  doc("DOC_7"),  doc("DOC_8"),  doc("DOC_9"),  doc("DOC_10"),
    doc("DOC_11"), doc("DOC_12"), doc("DOC_13"), doc("DOC_14"), doc("DOC_15"), doc("DOC_16"),
    doc("DOC_17"), doc("DOC_18"), doc("DOC_19"), doc("DOC_20"), doc("DOC_21"), doc("DOC_28"),
    heading,       doc("DOC_22"), doc("DOC_23"), doc("DOC_24"), doc("DOC_25"), doc("DOC_26"),
    doc("DOC_27"),
};

// Counts the items before `item` in pre-order below `parent`; true once it has been met.
bool countBefore(const QTreeWidgetItem* parent, const QTreeWidgetItem* item, int& index) {
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* child = parent->child(i);
        if (child == item)
            return true;
        ++index;
        if (countBefore(child, item, index))
            return true;
    }
    return false;
}

} // namespace

Entry entryAt(int index) {
    if (index < 0 || index >= static_cast<int>(table.size()))
        return {};
    return table[static_cast<size_t>(index)];
}

int entryIndex(const QTreeWidget& tree, const QTreeWidgetItem* item) {
    if (!item)
        return -1;
    int index = 0;
    return countBefore(tree.invisibleRootItem(), item, index) ? index : -1;
}

QTreeWidgetItem* entryItem(const QTreeWidget& tree, int index) {
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree));
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

bool chooseEntry(QTreeWidget& tree, int index) {
    QTreeWidgetItem* item = entryItem(tree, index);
    if (!item)
        return false;
    if (QTreeWidgetItem* section = item->parent())
        section->setExpanded(true);
    tree.setCurrentItem(item);
    tree.scrollToItem(item);
    return true;
}

} // namespace karnowex::contents

#include "window/EntryModel.h"

#include <QStringList>

#include "addons/ElementHelp.h"
#include "addons/StarterBlocks.h"
#include "document/AddonBlocks.h"
#include "document/Text.h"
#include "document/Vocabulary.h"
#include "startup/LaunchListPolicy.h"
#include "startup/Texts.h"

namespace pellugo {

EntryModel::EntryModel(EntryTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
}

Item *EntryModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : nullptr;
}

QModelIndex EntryModel::indexOf(const Item &item) const
{
    return createIndex(static_cast<int>(item.row()), 0, const_cast<Item *>(&item));
}

QModelIndex EntryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return {};
    const auto &siblings = parent.isValid() ? itemOf(parent)->children() : m_tree.roots();
    if (static_cast<std::size_t>(row) >= siblings.size())
        return {};
    return createIndex(row, 0, siblings[static_cast<std::size_t>(row)].get());
}

QModelIndex EntryModel::parent(const QModelIndex &child) const
{
    const Item *item = itemOf(child);
    if (!item || !item->parent())
        return {};
    return indexOf(*item->parent());
}

int EntryModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const auto &children = parent.isValid() ? itemOf(parent)->children() : m_tree.roots();
    return static_cast<int>(children.size());
}

int EntryModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant EntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Item &item = *itemOf(index);
    if (role == Qt::DisplayRole)
        return QString::fromStdString(item.name());
    if (role == AddonNameRole && isAddonBlock(item)) {
        const Item *name = valueControlsFor(item).nameItem;
        if (name && !m_tree.value(*name).empty())
            return QString::fromStdString(m_tree.value(*name));
        // A block without a name that starts its program through the
        // starter or cmd.exe is shown by that program, not by the starter.
        if (m_mode == Mode::Exe) {
            if (const std::optional<std::string> program = startedProgramOf(m_tree, item))
                return QString::fromStdString(std::string(windowsFileName(*program)));
        }
    }
    if (role == Qt::AccessibleTextRole && isAddonBlock(item)) {
        // Read out, a block row is told from the others by its add-on's name.
        const QVariant addonName = data(index, AddonNameRole);
        if (addonName.isValid())
            return QString::fromStdString(item.name()) + QStringLiteral(": ") + addonName.toString();
    }
    if (role == SwitchedOffRole && isAddonBlock(item)) {
        const std::optional<std::string> disabled = fieldValue(m_tree, item, AddonField::Disabled);
        if (disabled && isTrue(*disabled))
            return m_switchedOffWord;
    }
    const auto run = m_runMarks.find(&item);
    if (role == Qt::AccessibleDescriptionRole) {
        // What the screen shows beside the tree, the warning mark's words and
        // whether the block's program runs.
        QStringList said;
        if (!m_tree.value(item).empty())
            said.append(QString::fromStdString(m_tree.value(item)));
        const std::string findings = findingsOf(item);
        if (!findings.empty())
            said.append(QString::fromStdString(findings));
        if (const QVariant off = data(index, SwitchedOffRole); off.isValid())
            said.append(off.toString());
        if (run != m_runMarks.end() && !run->second.mark.empty())
            said.append(QString::fromStdString(run->second.mark));
        if (const std::string start = startOf(item); !start.empty())
            said.append(QString::fromStdString(start));
        if (!said.isEmpty())
            return said.join(QLatin1Char('\n'));
    }
    if (role == FindingsRole) {
        const std::string findings = findingsOf(item);
        if (!findings.empty())
            return QString::fromStdString(findings);
    }
    if (role == RunningRole && run != m_runMarks.end() && !run->second.mark.empty())
        return QString::fromStdString(run->second.mark);
    if (role == Qt::ToolTipRole) {
        // An element row says what the simulator does with the element; a
        // row with findings says why the add-on does not start; a block
        // whose program runs says since when.
        std::string tip = elementHelpFor(item, m_mode, m_german);
        const std::string findings = findingsOf(item);
        if (!findings.empty())
            tip += (tip.empty() ? "" : "\n\n") + findings;
        if (run != m_runMarks.end() && !run->second.tip.empty())
            tip += (tip.empty() ? "" : "\n\n") + run->second.tip;
        if (const std::string start = startOf(item); !start.empty())
            tip += (tip.empty() ? "" : "\n\n") + start;
        if (!tip.empty())
            return QString::fromStdString(tip);
    }
    return {};
}

std::string EntryModel::startOf(const Item &item) const
{
    // Only exe.xml's blocks start programs.
    if (m_mode != Mode::Exe || !isAddonBlock(item))
        return {};
    return blockStartText(m_german, blockStartOf(m_tree, item));
}

void EntryModel::setHelp(Mode mode, bool german)
{
    m_mode = mode;
    m_german = german;
}

void EntryModel::setFindings(const std::vector<EntryFinding> &findings)
{
    // The findings of each item in their order, gathered in one pass: a list
    // with a finding on every one of thousands of blocks is not searched
    // once a block.
    std::vector<const Item *> order;
    std::unordered_map<const Item *, std::vector<EntryFinding>> byItem;
    for (const EntryFinding &finding : findings) {
        std::vector<EntryFinding> &own = byItem[finding.item];
        if (own.empty())
            order.push_back(finding.item);
        own.push_back(finding);
    }
    std::unordered_map<const Item *, std::string> shown;
    for (const Item *item : order) {
        const Item *row = item ? item : m_tree.first();
        if (!row)
            continue;
        std::string &text = shown[row];
        text += (text.empty() ? "" : "\n") + findingsText(byItem[item], item);
    }
    if (shown == m_findings)
        return;
    m_findings = std::move(shown);
    // Findings stand on root-level rows only.
    if (!m_tree.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_tree.roots().size()) - 1, 0),
                         {FindingsRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

std::string EntryModel::findingsOf(const Item &item) const
{
    const auto found = m_findings.find(&item);
    return found == m_findings.end() ? std::string() : found->second;
}

void EntryModel::dropFindings()
{
    m_findings.clear();
    m_runMarks.clear();
}

void EntryModel::setRunMarks(std::unordered_map<const Item *, RunMark> marks)
{
    if (marks == m_runMarks)
        return;
    m_runMarks = std::move(marks);
    // Marks stand on root-level rows only; a row that lost its mark changes too.
    if (!m_tree.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(m_tree.roots().size()) - 1, 0),
                         {RunningRole, Qt::ToolTipRole});
}

Qt::ItemFlags EntryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Names are never edited; only values are.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void EntryModel::setValue(const Item &item, std::string value)
{
    emit aboutToChange();
    m_tree.setValue(item, std::move(value));
    const QModelIndex row = indexOf(item);
    emit dataChanged(row, row, {Qt::AccessibleDescriptionRole});
    const Item *block = item.parent();
    if (block && isAddonBlock(*block)
        && (valueControlsFor(*block).nameItem == &item || sameName(item.name(), "disabled")))
        addonNameChanged(block);
}

std::string EntryModel::applyChosenFile(const Item &path, std::string_view windowsPath)
{
    emit aboutToChange();
    std::string chosen = pellugo::applyChosenFile(m_tree, path, windowsPath);
    if (path.parent() && isAddonBlock(*path.parent()))
        addonNameChanged(path.parent());
    return chosen;
}

void EntryModel::addonNameChanged(const Item *block)
{
    const QModelIndex index = indexOf(*block);
    emit dataChanged(index, index,
                     {AddonNameRole, SwitchedOffRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
}

Item &EntryModel::appendAddonBlock(Mode mode)
{
    emit aboutToChange();
    // The block arrives as one new root row that already has its children.
    const int row = static_cast<int>(m_tree.roots().size());
    beginInsertRows({}, row, row);
    Item &block = addAddonBlock(m_tree, mode);
    endInsertRows();
    return block;
}

void EntryModel::appendHeaderBlock(std::string_view launchFileName)
{
    emit aboutToChange();
    const int first = static_cast<int>(m_tree.roots().size());
    beginInsertRows({}, first, first + 3);
    addHeaderBlock(m_tree, launchFileName);
    endInsertRows();
}

void EntryModel::remove(Item &item)
{
    emit aboutToChange();
    const QModelIndex parentIndex = item.parent() ? indexOf(*item.parent()) : QModelIndex();
    const int row = static_cast<int>(item.row());
    beginRemoveRows(parentIndex, row, row);
    dropFindings();
    m_tree.remove(item);
    endRemoveRows();
}

void EntryModel::clear()
{
    if (m_tree.empty())
        return;
    emit aboutToChange();
    // Removing rows, rather than resetting the model, lets the view report
    // the lost selection like any other change of it.
    beginRemoveRows({}, 0, static_cast<int>(m_tree.roots().size()) - 1);
    dropFindings();
    m_tree.clear();
    endRemoveRows();
}

void EntryModel::rebuild(const std::function<void(EntryTree &)> &fill)
{
    emit aboutToChange();
    beginResetModel();
    dropFindings();
    try {
        fill(m_tree);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

} // namespace pellugo

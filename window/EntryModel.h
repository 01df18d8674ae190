#pragma once
// A thin item model over the document's entry tree. The entry tree stays the
// one store of items: the model answers the view from it and wraps every
// change the window makes to it, so that the view hears of each change.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractItemModel>

#include "document/Vocabulary.h"
#include "document/EntryTree.h"
#include "addons/EntryRules.h"

namespace pellugo {

class EntryModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        // An add-on block's Name value, shown after the item name; no data
        // for other rows or while the value is empty.
        AddonNameRole = Qt::UserRole + 1,
        // Why the add-on of a block row does not start, one sentence a line;
        // the first root-level row carries the findings about the whole
        // list. No data for rows without findings.
        FindingsRole,
        // While the simulator runs: whether an add-on block's program runs
        // or its library is loaded, one word for after the block's name. No
        // data otherwise.
        RunningRole,
        // An add-on block that is switched off (Disabled True): the word
        // for after its name, "off". No data otherwise.
        SwitchedOffRole,
    };

    // What the tree shows of a block while the simulator runs.
    struct RunMark {
        std::string mark;  // the word after the name
        std::string tip;   // since when, and whether the simulator started it
        friend bool operator==(const RunMark &, const RunMark &) = default;
    };

    // For a screen reader, a block row's Qt::AccessibleTextRole is its item
    // name followed by its add-on's Name; every row's
    // Qt::AccessibleDescriptionRole holds its value and its findings.
    explicit EntryModel(EntryTree &tree, QObject *parent = nullptr);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

    [[nodiscard]] EntryTree &tree() const { return m_tree; }
    // The item an index stands for; null for the invisible root.
    [[nodiscard]] Item *itemOf(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex indexOf(const Item &item) const;

    // The mode and language of the elements' help, each element row's tooltip.
    void setHelp(Mode mode, bool german);
    // The findings of the latest judging of the tree, shown on their rows
    // until the tree's items change. Every add-on block gets its findings'
    // text; the findings about the whole list go to the first root-level row.
    void setFindings(const std::vector<EntryFinding> &findings);
    // The text of the findings shown on `item`'s row; empty for none.
    [[nodiscard]] std::string findingsOf(const Item &item) const;

    // The run marks of the latest look at the running programs, by block;
    // none when the simulator does not run. Dropped as findings are.
    void setRunMarks(std::unordered_map<const Item *, RunMark> marks);
    // The word SwitchedOffRole gives, in the interface's language.
    void setSwitchedOffWord(const QString &word) { m_switchedOffWord = word; }

    // Changes of the entry tree, each announced to the views.
    // Stores the value of `item`; for a block's Name the block's row changes.
    void setValue(const Item &item, std::string value);
    // applyChosenFile on the tree: fills the block of `path`, returns the chosen file name.
    std::string applyChosenFile(const Item &path, std::string_view windowsPath);
    Item &appendAddonBlock(Mode mode);
    void appendHeaderBlock(std::string_view launchFileName);
    void remove(Item &item);
    void clear();
    // Runs `fill`, which may rebuild the tree in any way, as one model reset.
    void rebuild(const std::function<void(EntryTree &)> &fill);

signals:
    // Each change of the entry tree above is about to be made: the tree is
    // still as it was.
    void aboutToChange();

private:
    // How a starter or cmd.exe START block starts its program, in words; empty for others.
    [[nodiscard]] std::string startOf(const Item &item) const;
    // Tells the views that the name shown for `block` may have changed.
    void addonNameChanged(const Item *block);
    // Findings name items; once items come or go they are the judge's to
    // give again.
    void dropFindings();

    QString m_switchedOffWord = QStringLiteral("off");
    EntryTree &m_tree;
    Mode m_mode = Mode::Exe;
    bool m_german = false;
    std::unordered_map<const Item *, std::string> m_findings;
    std::unordered_map<const Item *, RunMark> m_runMarks;
};

} // namespace pellugo

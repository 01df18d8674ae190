#include "window/ControlNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "addons/ElementHelp.h"
#include "window/EntryModel.h"
#include "window/EntryTreeView.h"
#include "window/Picture.h"
#include "window/QtText.h"
#include "window/Unit1.h"

namespace pellugo {

namespace {

// A caption as it is read: without its mnemonic's mark.
QString withoutMnemonic(const std::string &caption)
{
    QString text = q(caption);
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < text.size())
        text.remove(amp, 1);
    return text;
}

// The description a screen reader reads, and the hint Shift+F1 shows.
void explain(QWidget *widget, const QString &text)
{
    widget->setAccessibleDescription(text);
    widget->setWhatsThis(text);
}

const QString BrowseShortcutName = QStringLiteral("browseMnemonic");

// The window as a screen reader walks it: its controls that are shown. A
// hidden control has nothing to read or to press, and Edit2 never shows.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget *form) : QAccessibleWidget(form, QAccessible::Window) {}

    [[nodiscard]] int childCount() const override { return static_cast<int>(shownControls().size()); }

    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> controls = shownControls();
        if (index < 0 || index >= controls.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(controls.at(index));
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(shownControls().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    [[nodiscard]] QList<QWidget *> shownControls() const
    {
        QList<QWidget *> controls;
        for (QObject *child : widget()->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            if (control && !control->isWindow() && !control->isHidden())
                controls.append(control);
        }
        return controls;
    }
};

QAccessibleInterface *formAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(TForm1::staticMetaObject.className()) && object)
        return new FormAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void nameControls(TForm1 &form, const Texts &texts)
{
    static const bool installed = [] {
        QAccessible::installFactory(formAccessible);
        return true;
    }();
    (void)installed;
    form.tree->setAccessibleName(q(texts.treeName));
    QString treeHelp = q(texts.treeDescription);
    // The hint beside the list is the tree's to tell once it is shown.
    if (!form.Label3->isHidden())
        treeHelp += QStringLiteral("\n\n") + q(texts.label3Caption) + QStringLiteral(": ") + hintText(texts.label3Hint);
    explain(form.tree, treeHelp);
    form.Label3->setAccessibleDescription(hintText(texts.label3Hint));

    const struct {
        QPushButton *button;
        QString name;
        const std::string &hint;
    } buttons[] = {
        {form.Button1, withoutMnemonic(texts.button1Caption), texts.button1Hint},
        {form.Button2, withoutMnemonic(texts.button2Caption), texts.button2Hint},
        {form.Button3, withoutMnemonic(texts.button3Name), texts.button3Hint},
        {form.Button4, withoutMnemonic(texts.button4Caption), texts.button4Hint},
        {form.Button5, withoutMnemonic(texts.button5Caption), texts.button5Hint},
    };
    for (const auto &row : buttons) {
        row.button->setAccessibleName(row.name);
        explain(row.button, hintText(row.hint));
    }
    form.Image1->setAccessibleName(q(texts.image1Name));
    explain(form.Image1, hintText(texts.image1Hint));

    // "->" shows no letter to underline; its mnemonic works all the same
    // while it is shown, as the other buttons' do.
    auto *browse = form.Button3->findChild<QShortcut *>(BrowseShortcutName, Qt::FindDirectChildrenOnly);
    if (!browse) {
        browse = new QShortcut(form.Button3);
        browse->setObjectName(BrowseShortcutName);
        QObject::connect(browse, &QShortcut::activated, form.Button3, [button = form.Button3] {
            if (button->isVisible() && button->isEnabled())
                button->animateClick();
        });
    }
    browse->setKey(QKeySequence::mnemonic(q(texts.button3Name)));
}

void nameSelectedControls(TForm1 &form, const Texts &texts, Mode mode)
{
    const QModelIndexList rows = form.tree->selectionModel()->selectedRows();
    const Item *selected = rows.isEmpty() ? nullptr : form.model()->itemOf(rows.constFirst());
    if (!selected) {
        form.Button2->setAccessibleName(withoutMnemonic(texts.button2Caption));
        return;
    }
    const Item *root = selected;
    while (root->parent())
        root = root->parent();
    const bool inBlock = isAddonBlock(*root);
    std::string addonName;
    if (inBlock) {
        if (const Item *name = valueControlsFor(*root).nameItem)
            addonName = form.entries().value(*name);
    }

    const QString name = q(valueFieldName(texts, selected->name(), inBlock, addonName));
    std::string help = elementHelpFor(*selected, mode, texts.german);
    const QString description = help.empty() ? q(texts.valueDescription) : q(help);
    for (QWidget *value : {static_cast<QWidget *>(form.Edit1), static_cast<QWidget *>(form.CheckBox1)}) {
        value->setAccessibleName(name);
        explain(value, description);
    }
    form.Button2->setAccessibleName(inBlock ? q(deleteButtonName(texts, addonName))
                                            : withoutMnemonic(texts.button2Caption));
}

} // namespace pellugo

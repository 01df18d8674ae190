#include "window/StartOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "window/QtText.h"

namespace pellugo {

namespace {

// A control's accessible name: its caption without the mnemonic's "&".
QString spoken(const std::string &caption)
{
    QString name = q(caption);
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

} // namespace

StartOptionsDialog::StartOptionsDialog(QWidget *parent, const StartOptionsTexts &texts,
                                       const StartOptionsRequest &request)
    : QDialog(parent),
      wait(new QSpinBox(this)),
      after(new QLineEdit(this)),
      ownFolder(new QRadioButton(q(texts.ownFolder), this)),
      simulatorFolder(new QRadioButton(q(texts.simulatorFolder), this)),
      closeWithSimulator(new QCheckBox(q(texts.closeWithSimulator), this)),
      minimized(new QCheckBox(q(texts.minimized), this)),
      once(new QCheckBox(q(texts.once), this)),
      okButton(new QPushButton(q(texts.ok), this)),
      directButton(new QPushButton(q(texts.startDirectly), this)),
      cancelButton(new QPushButton(q(texts.cancel), this))
{
    setObjectName(QStringLiteral("StartOptions"));
    setWindowTitle(q(texts.title + request.addonName));
    wait->setObjectName(QStringLiteral("wait"));
    after->setObjectName(QStringLiteral("after"));
    ownFolder->setObjectName(QStringLiteral("ownFolder"));
    simulatorFolder->setObjectName(QStringLiteral("simulatorFolder"));
    closeWithSimulator->setObjectName(QStringLiteral("closeWithSimulator"));
    minimized->setObjectName(QStringLiteral("minimized"));
    once->setObjectName(QStringLiteral("once"));
    okButton->setObjectName(QStringLiteral("ok"));
    directButton->setObjectName(QStringLiteral("startDirectly"));
    cancelButton->setObjectName(QStringLiteral("cancel"));

    auto *intro = new QLabel(q(texts.intro), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    auto *program = new QLabel(q(request.program), this);
    program->setTextFormat(Qt::PlainText);
    program->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    program->setFocusPolicy(Qt::NoFocus);

    wait->setRange(0, MaxWaitSeconds);
    wait->setSuffix(q(texts.seconds));
    wait->setValue(request.options.waitSeconds);
    wait->setAccessibleName(spoken(texts.wait));
    after->setText(q(request.options.after));
    after->setPlaceholderText(q(texts.afterHint));
    after->setAccessibleName(spoken(texts.after));
    auto *waitLabel = new QLabel(q(texts.wait), this);
    waitLabel->setBuddy(wait);
    auto *afterLabel = new QLabel(q(texts.after), this);
    afterLabel->setBuddy(after);

    auto *folder = new QGroupBox(q(texts.folder), this);
    auto *folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(ownFolder);
    folderLayout->addWidget(simulatorFolder);
    (request.options.simFolder ? simulatorFolder : ownFolder)->setChecked(true);
    closeWithSimulator->setChecked(request.options.closeWithSimulator);
    minimized->setChecked(request.options.minimized);
    once->setChecked(request.options.once);

    auto *form = new QFormLayout;
    form->addRow(waitLabel, wait);
    form->addRow(afterLabel, after);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(directButton, QDialogButtonBox::ResetRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    // A block that starts its program plainly is that already.
    directButton->setEnabled(request.starter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(program);
    layout->addLayout(form);
    layout->addWidget(folder);
    layout->addWidget(closeWithSimulator);
    layout->addWidget(minimized);
    layout->addWidget(once);
    layout->addWidget(buttons);

    connect(okButton, &QPushButton::clicked, this, [this] {
        m_choice = StartOptionsAnswer::Choice::Starter;
        accept();
    });
    connect(directButton, &QPushButton::clicked, this, [this] {
        m_choice = StartOptionsAnswer::Choice::Plain;
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    wait->setFocus();
}

StartOptions StartOptionsDialog::options() const
{
    StartOptions options;
    options.waitSeconds = wait->value();
    options.after = after->text().trimmed().toStdString();
    options.simFolder = simulatorFolder->isChecked();
    options.closeWithSimulator = closeWithSimulator->isChecked();
    options.minimized = minimized->isChecked();
    options.once = once->isChecked();
    return options;
}

StartOptionsAnswer StartOptionsDialog::answer() const
{
    if (result() != QDialog::Accepted)
        return {};
    return {m_choice, m_choice == StartOptionsAnswer::Choice::Starter ? options() : StartOptions{}};
}

StartOptionsAnswer StartOptionsDialog::ask()
{
    exec();
    return answer();
}

} // namespace pellugo

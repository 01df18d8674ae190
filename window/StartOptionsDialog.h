#pragma once
// The start options of an exe.xml block: the wait in seconds, the program to
// start after, the working folder (the program's own or the simulator's),
// closing it with the simulator, minimised, once. OK keeps them (the block
// starts through Pellugo's starter), "Start directly" makes the block start
// its program plainly again, Cancel and Escape change nothing.

#include <string>

#include <QDialog>

#include "addons/StartOptions.h"
#include "startup/Texts.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace pellugo {

// What the dialog starts with.
struct StartOptionsRequest {
    std::string addonName;  // for the title
    std::string program;    // the program the block starts, as the list names it
    StartOptions options;
    bool starter = false;   // the block starts through the starter now
};

// What the user chose.
struct StartOptionsAnswer {
    enum class Choice { Cancel, Starter, Plain };
    Choice choice = Choice::Cancel;
    StartOptions options;  // for Starter
};

class StartOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    StartOptionsDialog(QWidget *parent, const StartOptionsTexts &texts, const StartOptionsRequest &request);

    // Shows the dialog and waits for the answer.
    [[nodiscard]] StartOptionsAnswer ask();
    // The answer once the dialog has closed.
    [[nodiscard]] StartOptionsAnswer answer() const;
    // The options as the controls hold them now.
    [[nodiscard]] StartOptions options() const;

    QSpinBox *const wait;
    QLineEdit *const after;
    QRadioButton *const ownFolder;
    QRadioButton *const simulatorFolder;
    QCheckBox *const closeWithSimulator;
    QCheckBox *const minimized;
    QCheckBox *const once;
    QPushButton *const okButton;
    QPushButton *const directButton;
    QPushButton *const cancelButton;

private:
    StartOptionsAnswer::Choice m_choice = StartOptionsAnswer::Choice::Cancel;
};

} // namespace pellugo

#include "ui/managers/input_dlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "ui/managers/call_type_list.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

const DialogDesign kInputDesign{input_controls::kDialog, {186, 71}};

std::vector<ControlDesign> InputControls() {
    namespace n = input_controls;
    return {
        LabelDesign(n::kPrompt, "Prompt:", {26, 7, 131, 12}),
        ColourButtonDesign(n::kOk, "OK", {26, 43, 60, 20}, {}, kDefault | kDisabled),
        ColourButtonDesign(n::kCancel, "Cancel", {97, 43, 60, 20}),
    };
}

// Whether a typed character reaches the field.
bool ReachesField(const QString& typed, bool fieldEmpty) {
    if (typed.size() != 1) return false;
    const QChar c = typed[0];
    if (c == QLatin1Char(' ')) return !fieldEmpty;
    return c.isLetter() || c.isDigit();
}

} // namespace

CInputDlg::CInputDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kInputDesign.flags), app_(app) {
    const DialogBaseUnits units = SetUpDialog(*this, kInputDesign);
    BuildControls(*this, InputControls(), units);
    prompt_ = FindControl<QLabel>(*this, input_controls::kPrompt);
    ok_ = FindControl<CColourButton>(*this, input_controls::kOk);
    auto* cancel = FindControl<CColourButton>(*this, input_controls::kCancel);

    // Made after the label so that the tab order runs field, OK, Cancel.
    answer_ = new QLineEdit(this);
    answer_->setObjectName(QString::fromUtf8(input_controls::kAnswer));
    answer_->setAccessibleName(QStringLiteral("Answer"));
    PlaceInDialogUnits(*answer_, 26, 22, 131, 12, units);
    answer_->installEventFilter(this);
    setTabOrder(answer_, ok_);
    setTabOrder(ok_, cancel);
    answer_->setFocus();

    connect(answer_, &QLineEdit::textChanged, this, &CInputDlg::OnTextChanged);
    connect(ok_, &QPushButton::clicked, this, &CInputDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CInputDlg::SetStrings(const QString& caption, const QString& prompt, const QString& text) {
    setWindowTitle(caption);
    prompt_->setText(prompt);
    prompt_->setAccessibleName(prompt);
    answer_->setText(text);
    OnTextChanged(text);
}

QString CInputDlg::GetText() const {
    QString text = text_;
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    return text;
}

void CInputDlg::OnTextChanged(const QString& text) {
    text_ = text;
    // White space counts as text here.
    ok_->setEnabled(!text.isEmpty());
}

void CInputDlg::accept() {
    text_ = answer_->text();
    QDialog::accept();
}

bool CInputDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == answer_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Keys the dialog or the field handle as keys, not as characters.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Backspace:
        case Qt::Key_Delete: return false;
        default: break;
        }
        const QString typed = key->text();
        if (typed.isEmpty()) return false; // caret movement, Delete, selection
        // Control characters (cut, copy, paste, undo) and everything but
        // letters, digits and inner spaces are discarded.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) ||
            !ReachesField(typed, answer_->text().isEmpty()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString AskForName(CTollwickApp& app, QWidget* owner, QPointer<CInputDlg>& open,
                   const QString& caption, const QString& prompt, const QString& text) {
    CInputDlg dialog(app, owner);
    dialog.SetStrings(caption, prompt, text);
    open = &dialog;
    const int result = RunModal(dialog);
    open = nullptr;
    return result == QDialog::Accepted ? dialog.GetText() : QString();
}

void ShowAlreadyDefined(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, QStringLiteral("Already Defined!"), MessageIcon::Warning,
                   MessageButtons::Ok);
}

bool RefuseListedName(QWidget* owner, CCallTypeList& list, const QString& name) {
    const int existing = list.Model().FindExact(name);
    if (existing < 0) return false;
    list.SelectRow(existing);
    ShowAlreadyDefined(
        owner, QStringLiteral("Unable to add \"%1\" because \"%1\" is already defined!").arg(name));
    return true;
}

} // namespace tollwick

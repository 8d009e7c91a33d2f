#pragma once
// The message-box service: every message box of Tollwick goes through
// ShowMessageBox. Tests preset the answers so that no test waits on a modal
// box; while a test hook is installed no box is ever put on screen.

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tollwick {

enum class MessageIcon { None, Information, Question, Warning, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// Shows a box and returns the button pressed. The first button is the
// default (Yes in a Yes/No box, so Enter answers Yes); Esc gives Cancel or
// No where the box has one. IsMessageBoxShowing() is true meanwhile.
MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons);

// The same box shown from the event loop once the caller has returned, so
// that a handler that must not wait (the heartbeat, a poll) never runs the
// box's loop itself; then gets the answer. Dropped when owner goes first.
void ShowMessageBoxLater(QWidget* owner, const QString& text, const QString& caption,
                         MessageIcon icon, MessageButtons buttons,
                         std::function<void(MessageAnswer)> then = {});

// True while at least one box of ShowMessageBox is on screen.
bool IsMessageBoxShowing();

// Closes every box on screen as Esc would (Tollwick is ending); each returns
// its Esc answer.
void CloseMessageBoxes();

// A box shown without the service's bookkeeping (the already-running message
// at start-up); answered by the test hook like every other box.
MessageAnswer ShowPlainMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons);

// A box's text with its lines of tab-separated label and value laid out as
// two columns: rich text in which every piece of the text is escaped.
QString MessageTextAsColumns(const QString& text);

// The default answer of a box: its first button.
MessageAnswer DefaultAnswer(MessageButtons buttons);

// Installed by a test for its scope: boxes are recorded and answered, never
// shown. Preset answers are used in order; a responder, when set, answers the
// rest (it runs while the box counts as showing, so a test can let timers and
// events run "inside" the box); otherwise the default answer is given.
class MessageBoxTestHook {
public:
    using Responder = std::function<MessageAnswer(const MessageBoxRequest&)>;

    MessageBoxTestHook();
    ~MessageBoxTestHook();
    MessageBoxTestHook(const MessageBoxTestHook&) = delete;
    MessageBoxTestHook& operator=(const MessageBoxTestHook&) = delete;

    void PresetAnswers(std::vector<MessageAnswer> answers);
    void SetResponder(Responder responder);
    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }

    // The hook in force, or nullptr.
    static MessageBoxTestHook* Current();
    MessageAnswer Answer(const MessageBoxRequest& request);

private:
    std::vector<MessageAnswer> preset_;
    std::size_t next_ = 0;
    Responder responder_;
    std::vector<MessageBoxRequest> shown_;
    MessageBoxTestHook* previous_ = nullptr;
};

} // namespace tollwick

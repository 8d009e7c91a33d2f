/*
 * Builds modal boxes from a request and turns the pressed button into an answer. The counted, the
 * deferred and the plain entry points all end in runBox, which asks an installed test hook first
 * and otherwise runs a nested event loop. Because that loop can open further boxes, the state
 * shared here is a count and a list rather than a single current box.
 */
#include "app/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

#include "app/fixed_frame.h"

namespace tollwick {
namespace {

int boxesShowing = 0;
// The newest hook; each hook remembers the one it replaced.
MessageBoxTestHook* currentHook = nullptr;
// Boxes inside exec(), outermost first, including those ShowPlainMessageBox opens and boxesShowing
// leaves out.
std::vector<QPointer<QMessageBox>> liveBoxes;

struct Button {
    QMessageBox::StandardButton standard;
    MessageAnswer answer;
};

// The order matters: the first entry becomes the default button and the default answer, and the
// last is where the search for the Esc button starts.
std::vector<Button> buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return {{QMessageBox::Ok, MessageAnswer::Ok}};
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, MessageAnswer::Ok}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::YesNo:
        return {{QMessageBox::Yes, MessageAnswer::Yes}, {QMessageBox::No, MessageAnswer::No}};
    case MessageButtons::YesNoCancel:
        return {{QMessageBox::Yes, MessageAnswer::Yes},
                {QMessageBox::No, MessageAnswer::No},
                {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::RetryCancel:
        return {{QMessageBox::Retry, MessageAnswer::Retry},
                {QMessageBox::Cancel, MessageAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, MessageAnswer::Ok}};
}

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer runBox(const MessageBoxRequest& request) {
    // Asked before any widget is built, and here rather than in the callers, so that plain boxes
    // are answered by the hook too.
    if (MessageBoxTestHook* hook = MessageBoxTestHook::Current()) return hook->Answer(request);

    QMessageBox box(iconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.owner);
    box.setObjectName(QStringLiteral("messageBox"));
    // Texts carry entry names from outside: never read them as markup. Lines
    // of tab-separated labels and values are laid out as columns instead,
    // every piece escaped.
    if (request.text.contains(QLatin1Char('\t'))) {
        box.setTextFormat(Qt::RichText);
        // Replaces the raw text given to the constructor, as rich text would ignore its tabs and
        // line ends.
        box.setText(MessageTextAsColumns(request.text));
    } else {
        box.setTextFormat(Qt::PlainText);
    }
    // Modal to its owner only, so that the tray icon still answers clicks.
    if (request.owner) box.setWindowModality(Qt::WindowModal);
    const std::vector<Button> buttons = buttonsOf(request.buttons);
    for (const Button& b : buttons) box.addButton(b.standard);
    box.setDefaultButton(buttons.front().standard);
    // Esc: Cancel, else No, else the only button.
    QMessageBox::StandardButton escape = buttons.back().standard;
    // For Yes/No/Cancel this settles on Cancel. For Yes/No it finds nothing, and the next loop
    // settles on No.
    for (const Button& b : buttons)
        if (b.standard == QMessageBox::Cancel) escape = b.standard;
    if (escape != QMessageBox::Cancel)
        for (const Button& b : buttons)
            if (b.standard == QMessageBox::No) escape = b.standard;
    box.setEscapeButton(escape);
    // Sized to its text: never resized, maximised or minimised.
    RequestFixedFrame(box);
    liveBoxes.emplace_back(&box);
    box.exec();
    liveBoxes.erase(std::remove(liveBoxes.begin(), liveBoxes.end(), &box), liveBoxes.end());
    // A box ended by reject() has no clicked button, which matches no entry here and falls through
    // to the escape answer.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const Button& b : buttons)
        if (b.standard == pressed) return b.answer;
    // Closed without a button: the escape answer.
    for (const Button& b : buttons)
        if (b.standard == escape) return b.answer;
    return buttons.front().answer;
}

} // namespace

// Consecutive lines with a tab share one table, and a line without a tab closes it.
// "Call\nCost\t\t1.20" becomes "Call" with a line break, then a table row holding "Cost" and
// "1.20".
QString MessageTextAsColumns(const QString& text) {
    QString html;
    bool inTable = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int tab = static_cast<int>(line.indexOf(QLatin1Char('\t')));
        if (tab >= 0) {
            if (!inTable) html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
            inTable = true;
            // Starts at the first tab and strips the whole run of them, so labels padded with
            // several tabs still give one value. Tabs further along stay in the value.
            QString value = line.mid(tab);
            while (value.startsWith(QLatin1Char('\t'))) value.remove(0, 1);
            // Both pieces go into one arg() call: with two chained calls, a "%2" inside a label
            // would be taken for the second placeholder.
            html += QStringLiteral("<tr><td>%1</td><td style=\"padding-left:12px\">%2</td></tr>")
                        .arg(line.left(tab).toHtmlEscaped(), value.toHtmlEscaped());
            continue;
        }
        if (inTable) html += QStringLiteral("</table>");
        inTable = false;
        html += line.toHtmlEscaped() + QStringLiteral("<br>");
    }
    // Text that ends in a tabbed line leaves its table open until here.
    if (inTable) html += QStringLiteral("</table>");
    return html;
}

MessageAnswer DefaultAnswer(MessageButtons buttons) { return buttonsOf(buttons).front().answer; }

MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons) {
    // A count, not a flag: a box opened from a timer inside another box must
    // not make the outer one look closed when it ends.
    ++boxesShowing;
    // Lowers the count on every way out, even an exception, and only after runBox has its answer.
    struct Leave {
        ~Leave() { --boxesShowing; }
    } leave;
    return runBox({owner, text, caption, icon, buttons});
}

void ShowMessageBoxLater(QWidget* owner, const QString& text, const QString& caption,
                         MessageIcon icon, MessageButtons buttons,
                         std::function<void(MessageAnswer)> then) {
    // The queued call belongs to this object, and Qt discards it if the object is destroyed first.
    QObject* context = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
    QPointer<QWidget> guard(owner);
    // Remembered separately because a null guard alone cannot tell an owner that has gone from a
    // box that never had one.
    const bool owned = owner != nullptr;
    QMetaObject::invokeMethod(
        context,
        [=] {
            if (owned && !guard) return;
            const MessageAnswer answer = ShowMessageBox(guard, text, caption, icon, buttons);
            if (then) then(answer);
        },
        Qt::QueuedConnection);
}

bool IsMessageBoxShowing() { return boxesShowing > 0; }

// reject() only tells a box's loop to finish. runBox takes the box off the list after exec()
// returns, which cannot happen until this function has, so the iteration is not disturbed.
void CloseMessageBoxes() {
    // Innermost first; each box leaves the list as its loop returns.
    for (auto it = liveBoxes.rbegin(); it != liveBoxes.rend(); ++it)
        if (*it) (*it)->reject();
}

// Skips the count, so IsMessageBoxShowing() does not report this box, though CloseMessageBoxes()
// still reaches it.
MessageAnswer ShowPlainMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons) {
    return runBox({nullptr, text, caption, icon, buttons});
}

// Hooks nest like a stack, so they must be destroyed in the reverse order of their creation.
MessageBoxTestHook::MessageBoxTestHook() : previous_(currentHook) { currentHook = this; }

MessageBoxTestHook::~MessageBoxTestHook() { currentHook = previous_; }

MessageBoxTestHook* MessageBoxTestHook::Current() { return currentHook; }

// Answers left over from an earlier preset are dropped.
void MessageBoxTestHook::PresetAnswers(std::vector<MessageAnswer> answers) {
    preset_ = std::move(answers);
    next_ = 0;
}

void MessageBoxTestHook::SetResponder(Responder responder) { responder_ = std::move(responder); }

MessageAnswer MessageBoxTestHook::Answer(const MessageBoxRequest& request) {
    // Recorded before answering, so a box that the responder opens comes after this one in
    // Shown().
    shown_.push_back(request);
    // With two presets, the first two boxes use them and the third goes to the responder, or gets
    // its first button when there is none.
    if (next_ < preset_.size()) return preset_[next_++];
    if (responder_) return responder_(request);
    return DefaultAnswer(request.buttons);
}

} // namespace tollwick

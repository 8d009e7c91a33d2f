#pragma once
// Closes a modal window that stays up with nobody driving it and fails the
// test with its title and text, so an unexpected box costs seconds instead of
// the test run's time-out. Tests drive the modal windows they open from
// timers within milliseconds; one that is still up after the patience was
// not asked for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace tollwick::test {

class ModalWatchdog {
public:
    static constexpr int kPatienceMs = 5000;

    ModalWatchdog() {
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start();
    }
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

    void SetPatience(int ms) { patienceMs_ = ms; }

    // "Title": the window's texts, as the failure names them.
    static QString Describe(const QWidget& window) {
        QStringList texts;
        if (const auto* box = qobject_cast<const QMessageBox*>(&window)) {
            texts << box->text();
            if (!box->informativeText().isEmpty()) texts << box->informativeText();
        } else {
            for (const QLabel* label : window.findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
        }
        return QStringLiteral("\"%1\": %2").arg(window.windowTitle(), texts.join(" | "));
    }

private:
    void Check() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched_) {
            watched_ = modal;
            since_.restart();
            return;
        }
        if (!modal || since_.elapsed() < patienceMs_) return;
        ADD_FAILURE() << "an unexpected modal window was left up and closed: "
                      << Describe(*modal).toStdString();
        watched_ = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer timer_;
    QPointer<QWidget> watched_;
    QElapsedTimer since_;
    int patienceMs_ = kPatienceMs;
};

} // namespace tollwick::test

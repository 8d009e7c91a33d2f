/*
 * Builds a QPalette with fixed dark colours for the Active and Inactive groups, with one shared
 * light colour for window, input and button text.
 */
#pragma once
// A dark palette, as a dark desktop theme gives it, for pictures of windows.

#include <QColor>
#include <QPalette>

namespace tollwick::test {

inline const QColor kDarkWindowText(236, 236, 230);

inline QPalette DarkPalette() {
    QPalette dark;
    const QColor window(46, 47, 48);
    // The Disabled group is not set here, so it keeps whatever a default-constructed QPalette
    // gives it.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, kDarkWindowText);
        dark.setColor(group, QPalette::Base, QColor(30, 30, 32));
        dark.setColor(group, QPalette::Text, kDarkWindowText);
        dark.setColor(group, QPalette::Button, QColor(60, 61, 63));
        dark.setColor(group, QPalette::ButtonText, kDarkWindowText);
        dark.setColor(group, QPalette::Light, QColor(90, 90, 92));
        dark.setColor(group, QPalette::Dark, QColor(20, 20, 20));
        dark.setColor(group, QPalette::Mid, QColor(70, 70, 72));
    }
    return dark;
}

} // namespace tollwick::test

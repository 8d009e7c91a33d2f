#pragma once
// The standard streams of the command-line tools carry bytes as they are, so
// that what a tool prints is the same on every system.

namespace tollwick {

// Sets standard input, output and error to binary (no line-end translation
// where the system makes one). Called first thing in main.
void UseBinaryStandardStreams();

} // namespace tollwick

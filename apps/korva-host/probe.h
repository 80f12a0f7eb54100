#pragma once
// A test hook of the host, off unless $KORVA_HOST_PROBE names a file: on SIGUSR1 the host writes
// into that file (atomically, numbered) what a person would see: the active window, the focused
// control, the modal window, and every named control of every visible window with its place on
// the screen, whether it is enabled, and its value. A script driving the host with real input
// events (tests/display/) asks it after each step and waits for the answer.

class QObject;

namespace host {

// Installs the hook when $KORVA_HOST_PROBE is set; false when it is not (or cannot be installed).
bool installProbe(QObject *parent);

} // namespace host

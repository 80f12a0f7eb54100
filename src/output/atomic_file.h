#pragma once
// Files written beside their target and put in its place only once complete, so that a failed or
// interrupted export never leaves a half-written file under the name the user chose (and never
// destroys the file that was there before).

#include <QString>
#include <functional>
#include <stdexcept>

namespace output {

// Calls write(partial) with a fresh path in the target's folder, then renames it over `path`.
// When write throws (or the rename fails) the partial file is removed and the error continues;
// a rename failure is an AtomicFileError naming the target.
void writeAtomically(const QString &path, const std::function<void(const QString &partial)> &write);

class AtomicFileError : public std::runtime_error {
public:
    explicit AtomicFileError(const QString &msg) : std::runtime_error(msg.toStdString()), msg_(msg) {}
    const QString &message() const { return msg_; }
private:
    QString msg_;
};

} // namespace output

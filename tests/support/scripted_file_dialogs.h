#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "file_dialog_service.h"

namespace tillora::test {

// File dialogs that answer what the test scripted, in order, and keep every
// call. A call with nothing scripted throws, so a test never waits on a
// dialog it did not expect.
class ScriptedFileDialogs final : public platform::FileDialogService {
public:
    struct Call {
        enum class Kind { open, save };
        Kind kind;
        platform::FileTypeFilter filter;  // open only
        QString suggestedName;            // save only
    };

    void answer(platform::FileDialogAnswer next) { answers_.push_back(std::move(next)); }
    void choose(const QString& path) { answer(platform::FileDialogAnswer::chosen(path)); }
    void cancel() { answer(platform::FileDialogAnswer::cancelled()); }
    void beUnavailable() { answer(platform::FileDialogAnswer::notAvailable()); }

    const std::vector<Call>& calls() const { return calls_; }

    QCoro::Task<platform::FileDialogAnswer> openFile(platform::FileTypeFilter filter) override
    {
        calls_.push_back({Call::Kind::open, std::move(filter), {}});
        co_return next();
    }

    QCoro::Task<platform::FileDialogAnswer> saveFile(QString suggestedName) override
    {
        calls_.push_back({Call::Kind::save, {}, std::move(suggestedName)});
        co_return next();
    }

private:
    platform::FileDialogAnswer next()
    {
        if (answers_.empty())
            throw std::logic_error("a file dialog opened with no answer scripted");
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }

    std::deque<platform::FileDialogAnswer> answers_;
    std::vector<Call> calls_;
};

}  // namespace tillora::test

#pragma once

#include <QByteArray>

namespace tillora::test {

// Sets (or, with no value, unsets) one environment variable for the life of
// the object, then puts back what was there.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name))
    {
        qunsetenv(name);
    }
    ScopedEnv(const char* name, const QByteArray& value) : ScopedEnv(name) { qputenv(name, value); }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray before_;
};

}  // namespace tillora::test

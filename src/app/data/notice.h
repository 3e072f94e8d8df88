#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QRgb>
#include <QString>

namespace tillora {

// What a floating notice means; each meaning has its fixed colour.
enum class NoticeTone {
    error,    // 0xFFD03B3B
    success,  // 0xFF178252
    pending,  // 0xFFF5A800
    neutral,  // 0xFF3E4766
    plain,    // 0xFF0E1030, the theme's notice colour, for notices that carry no meaning
    info,     // 0xFF3D4EF5, the primary blue: what happened instead of what was asked
};

QRgb noticeColor(NoticeTone tone);

// A button at the end of a notice ("Undo"): tapping it runs `run` and takes
// the notice away.
struct NoticeAction {
    QString label;
    std::function<void()> run;
};

// One floating notice: its text, tone and how long it stays. A notice with
// an action stays until it is tapped away or replaced, whatever its duration.
struct Notice {
    QString text;
    NoticeTone tone = NoticeTone::plain;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    std::optional<NoticeAction> action;
};

// A place that shows floating notices. The root one is reached through
// `tilloraMessengerKey` (app_keys.h); it needs no widget code to call.
class NoticeArea {
public:
    virtual ~NoticeArea() = default;
    // Shows `notice` at once, in place of any notice still showing.
    virtual void showNotice(Notice notice) = 0;
    // Takes away the notice showing, if any.
    virtual void clearNotices() = 0;
};

}  // namespace tillora

#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QTest>

#include "data/locale_store.h"
#include "state/state.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme.h"

namespace tillora::test {

// Picks item `index` of a drop-down as a user does: open it, move to the
// item, press Enter.
inline void chooseItem(QComboBox* combo, int index)
{
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

// Types `text` into `widget` one key at a time; unlike QTest::keyClicks it
// also types letters outside ASCII (Arabic, Arabic-Indic digits).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A window as the root gives it to a screen: a decided support folder, a
// container, the overlay host with the screen as its page, the theme.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTilloraTheme(*qApp);
        host = std::make_unique<OverlayHost>();
        host->resize(1280, 800);
    }
    void TearDown() override
    {
        languageBinding.reset();
        host.reset();
        container.reset();
    }

    // Puts `page` in the window (the host owns it) and shows the window.
    template <class W>
    W* present(W* page)
    {
        host->setPage(page);
        host->show();
        QApplication::setActiveWindow(host.get());
        QApplication::processEvents();
        return page;
    }

    // Switches the interface language as the language dialog does.
    void setLanguage(const QString& code)
    {
        if (!languageBinding)
            languageBinding = std::make_unique<state::Subscription>(bindLanguage(*container, host.get()));
        container->notifier(localeProvider)->setLanguage(code);
        QApplication::processEvents();
    }

    void resizeWindow(int width, int height)
    {
        host->resize(width, height);
        QApplication::processEvents();
    }

    template <class W>
    W* find(const char* name) const
    {
        return host->findChild<W*>(QString::fromLatin1(name));
    }

    // Short fades (dots, presses) finish before the picture is taken; no
    // assertion depends on this wait.
    QString shoot(const QString& name)
    {
        QTest::qWait(120);
        return saveScreenshot(host.get(), name);
    }

    // Shoots the window in English and Arabic, wide and narrow.
    void shootAllWays(const QString& name)
    {
        const QSize before = host->size();
        for (const char* language : {"en", "ar"}) {
            setLanguage(QString::fromLatin1(language));
            resizeWindow(1280, 800);
            shoot(QStringLiteral("%1_%2_wide").arg(name, QLatin1String(language)));
            resizeWindow(400, 760);
            shoot(QStringLiteral("%1_%2_narrow").arg(name, QLatin1String(language)));
        }
        setLanguage(QStringLiteral("en"));
        resizeWindow(before.width(), before.height());
    }

    DecidedSupportFolder folder;
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    std::unique_ptr<OverlayHost> host;
    std::unique_ptr<state::Subscription> languageBinding;
};

}  // namespace tillora::test

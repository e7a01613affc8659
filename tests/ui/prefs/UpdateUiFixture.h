#pragma once
// A home, a preferences store and a download server of the test's own, the running version 60.24, and a
// way to answer the next modal window.
#include "core/WidgetApplication.h"
#include "prefs/UpdateTestSettings.h"
#include "support/HttpTestServer.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class UpdateUiFixture : public ::testing::Test
{
public:
    UpdateUiFixture() : settings((home.redirectHome(), home.file("prefs.ini")))
    {
        testapplication::shared<QApplication>("test_prefs_ui");
        QCoreApplication::setApplicationVersion("60.24");
        UpdateTestSettings::set(ZarnPreferences::updateFeedHost_key, QString::fromStdString(server.url("")));
        UpdateTestSettings::setSigningKey(key.publicKeyBase64());
    }

    static constexpr char const* feedPath = "/software/plx/rss/mac_pkg_beta-s.xml";

    void serveFeed(std::vector<std::string> const& versions)
    {
        std::string text = "<rss version=\"2.0\"><channel>";
        for (std::string const& version : versions)
            text += "<item><title>Pellix " + version + "</title><releaseNotesLink>" + server.url("/notes.html")
                + "</releaseNotesLink><enclosure url=\"" + server.url("/dl/Pellix.zip")
                + "\" zarnupdate:version=\"" + version + "\"/></item>";
        server.route(feedPath, 200, text + "</channel></rss>");
        server.route("/notes.html", 200, "<p>Release notes</p>");
    }

    // Answers the next modal dialog with the result, once it is shown; counts the dialogs answered. An
    // answer not used yet is dropped.
    void answerNextModal(int result)
    {
        answerer = std::make_unique<QTimer>();
        QTimer* const timer = answerer.get();
        QObject::connect(timer, &QTimer::timeout, [this, timer, result] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++answered;
                timer->stop();
                dialog->done(result);
            }
        });
        timer->start(20);
    }

    pellix::test::TempDir home;
    UpdateTestSettings settings;
    pellix::test::HttpTestServer server;
    pellix::test::SigningKey key;
    int answered = 0;
    std::unique_ptr<QTimer> answerer;
};

#pragma once
// Test plug-in folders and packages made from the variants built beside the test, a preferences store
// with the signing key, and the web service on 127.0.0.1.
#include "core/ZarnZipFile.h"
#include "prefs/PluginManager.h"
#include "prefs/UpdateTestSettings.h"
#include "prefs/ZarnWebSiteHandler.h"
#include "support/HttpTestServer.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class PluginFixture : public ::testing::Test
{
public:
    PluginFixture() : settings(dir.file("prefs.ini"))
    {
        ZarnWebSiteHandler::initialize();
        UpdateTestSettings::setSigningKey(key.publicKeyBase64());
        std::filesystem::create_directories(installFolder);
    }

    static std::string library(std::string const& variant)
    {
        return std::string(TEST_PLUGIN_LIBRARIES) + "/" + variant + ".so";
    }

    // parent/<name>.zarnplugin/MacOS/<name> holding the variant; the plug-in folder's path.
    static std::string makePlugin(std::string const& parent, std::string const& name, std::string const& variant)
    {
        std::string const folder = parent + "/" + name + ".zarnplugin";
        std::filesystem::create_directories(folder + "/MacOS");
        std::filesystem::copy_file(library(variant), folder + "/MacOS/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }

    // A signed package at /pkg/<file> holding <folderName>.zarnplugin with the variant as MacOS/<folderName>.
    void servePackage(std::string const& file, std::string const& folderName, std::string const& variant,
                      bool sign = true)
    {
        std::string const path = dir.file(file);
        {
            ZarnZipFile zip(QString::fromStdString(path), ZarnZipFile::OpenMode::CreateNew);
            QByteArray const bytes = QByteArray::fromStdString(pellix::test::readFile(library(variant)));
            zip.AddFile(bytes, QString::fromStdString(folderName + ".zarnplugin/MacOS/" + folderName));
            zip.close();
        }
        server.route("/pkg/" + file, 200, pellix::test::readFile(path));
        if (sign)
            server.route("/pkg/" + file + ".sig", 200, key.sign(pellix::test::readFile(path)));
    }

    // The web service's entry for the id: its current version and package.
    void serveSoftware(std::string const& id, std::string const& version, std::string const& packageFile)
    {
        std::string const address = packageFile.empty() ? "" : server.url("/pkg/" + packageFile);
        server.route("/api/software/" + id, 200,
                     R"({"software": {"guid": ")" + id + R"(", "name": "n", "description": "d", "current_version": ")"
                         + version + R"(", "download_url": ")" + address + R"("}})");
    }

    std::shared_ptr<ZarnWebSiteHandler> client()
    {
        return std::make_shared<ZarnWebSiteHandler>("", server.url("/api/"));
    }

    pellix::test::TempDir dir;
    UpdateTestSettings settings;
    pellix::test::SigningKey key;
    pellix::test::HttpTestServer server;
    std::string const installFolder = dir.file("installed") + "/";
};

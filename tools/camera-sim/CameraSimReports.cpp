#include "CameraSimReports.h"

#include "CameraSimTransfers.h"
#include "CameraSimulator.h"

#include <cstdio>

namespace {

std::string hex2(int v)
{
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

int number(const std::string& text, int fallback = 0)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

} // namespace

CameraSimReports::CameraSimReports(CameraSimReportScenario scenario, Reply reply)
    : m_scenario(std::move(scenario))
    , m_reply(std::move(reply))
{
}

std::string CameraSimReports::histogramText() const
{
    int const count = m_scenario.histogramCount;
    std::string nibbles(size_t((count + 1) / 2), '\0');
    for (size_t k = 0; k < nibbles.size(); ++k)
        nibbles[k] = char(((2 * k) % 16) << 4 | ((2 * k + 1) % 16));
    std::string text = "0102" + hex2(m_scenario.histogramOffset) + hex2(count) + CameraSimTransfers::base64Encode(nibbles);
    for (int ch = 1; ch < 4; ++ch)
        text += "0000";
    if (m_scenario.shortHistogram)
        text.resize(text.size() / 2);
    return text;
}

void CameraSimReports::sendHistogram()
{
    m_reply("C", "DSHIST", {histogramText()});
}

std::string CameraSimReports::menuList(const std::vector<std::string>& entries)
{
    std::string text = "0|0|";
    for (size_t i = 0; i < entries.size(); ++i)
        text += std::to_string(i) + "|" + entries[i] + "|";
    return text;
}

std::vector<std::string> CameraSimReports::clipTokens(int index, const std::string& name)
{
    return {std::to_string(index), name, "20261219", "120000", "240", "A001", "R001", "C001", "K7Q"};
}

bool CameraSimReports::handle(const CameraSimPacket& p)
{
    if (p.type == "G" && p.name == "HWCAP") {
        std::vector<std::string> words;
        for (uint32_t w : m_scenario.capabilities) {
            char b[9];
            std::snprintf(b, sizeof b, "%08X", w);
            words.emplace_back(b);
        }
        m_reply("C", "HWCAP", words);
        return true;
    }
    if (p.type == "I" && p.name == "DSHIST") {
        if (!p.tokens.empty() && p.tokens[0] == "1")
            sendHistogram();
        return true;
    }
    if (m_scenario.clipList && p.type == "G" && p.name == "MEDCLICO") {
        m_reply("C", "MEDCLICO", {std::to_string(m_scenario.negativeClipCount ? -3 : int(m_scenario.clips.size()))});
        return true;
    }
    if (m_scenario.clipList && p.type == "G" && p.name == "MEDAGCII") {
        int const index = p.tokens.empty() ? -1 : number(p.tokens[0], -1);
        if (index >= 0 && size_t(index) < m_scenario.clips.size())
            m_reply("C", "MEDAGCII", clipTokens(index, m_scenario.clips[size_t(index)]));
        return true;
    }
    if (p.type == "H" && p.name == "MENUTREE") {
        int const node = p.tokens.empty() ? 0 : number(p.tokens[0]);
        if (m_scenario.badMenuList) {
            m_reply("C", "MENUTREE", {"no|list"});
            return true;
        }
        auto it = m_scenario.menus.find(node);
        if (it != m_scenario.menus.end())
            m_reply("C", "MENUTREE", {menuList(it->second)});
        return true;
    }
    if (p.type == "G" && p.name == "MENUST") {
        m_reply("C", "MENUST", {p.tokens.empty() ? "0" : p.tokens[0], "1", "1"});
        return true;
    }
    if (p.name == "USERKEY" && !p.tokens.empty()) {
        int const key = number(p.tokens[0]);
        std::lock_guard<std::mutex> guard(m_mutex);
        if (p.type == "S" && p.tokens.size() >= 3)
            m_keys[key] = {number(p.tokens[1]), p.tokens[2]};
        auto it = m_keys.find(key);
        std::pair<int, std::string> const mapping = it == m_keys.end() ? std::make_pair(1, std::string()) : it->second;
        m_reply("C", "USERKEY", {std::to_string(key), std::to_string(mapping.first), mapping.second});
        return true;
    }
    return false;
}

std::string CameraSimulator::reportSession() const
{
    CameraSimReportScenario scenario;
    CameraSimReports reports(scenario, nullptr);
    std::string out;
    auto add = [&](const std::string& type, const std::string& name, const std::vector<std::string>& tokens) {
        out += writePacket(type, name, tokens);
    };
    add("C", "DSHIST", {reports.histogramText()});
    add("C", "DSHIST", {"01ZZ"});
    add("C", "TAGGED", {"12", "tag", "3"});
    add("C", "HWCAP", {"00000080", "00004000", "0", "0"});
    add("C", "RECSTABA", {"0"});
    add("C", "MEDCLICO", {"2"});
    add("C", "MEDAGCII", CameraSimReports::clipTokens(0, "A001_C001"));
    add("C", "RECSTABA", {"1"});
    add("C", "RECSTABA", {"0"});
    add("C", "MEDCLICO", {"-1"});
    add("C", "MEDAGCII", CameraSimReports::clipTokens(1, "A001_C002"));
    add("C", "MENUTREE", {CameraSimReports::menuList({"0,1,1,3,0,-1,Menu,", "12,1,1,3,1,0,_3:1:,ISO,2,1,ISO,a,2,ISO,b",
                                                       "0,1,1,1,2,0,_1:,MONITOR_BRIGHTNESS_SIDE_UI"})});
    add("C", "MENUTREE", {CameraSimReports::menuList({"0,1,1,3,1,0,x,", "16,1,1,3,3,1,Leaf,,7,1,2"})});
    add("C", "MENUST", {"1", "0"});
    add("D", "KEYMAPAC", {"0|0|1|Off|69|Preset|15|_|3|Record|"});
    add("D", "CAMPRELI", {"0|0|0|Day|"});
    add("D", "CAMLOOLI", {"0|0|"});
    add("D", "DIALIS", {"0|0|4|Format|"});
    add("D", "CAMSCRLI", {"0|0|"});
    add("C", "USERKEY", {"3", "15", "4"});
    add("C", "USERKEY", {"3", "69", "Day"});
    add("C", "AUDIOVU", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    add("D", "MONLIST", {"0|0|4|LCD 2|5|EVF 2|2|HDMI|"});
    add("C", "COLORSCI", {"0"});
    return out;
}

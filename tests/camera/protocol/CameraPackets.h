/*
 * Builds one newline-ended packet, escaping the name and the tokens but taking sender and type as
 * they are.
 */
#pragma once
// A camera's packets, written independently of the library's own writer.
#include <cstdio>
#include <string>
#include <vector>

inline std::string cameraPacket(const std::string& type, const std::string& name,
                                const std::vector<std::string>& tokens, bool checksum = true,
                                const std::string& sender = "CAM")
{
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            // Turns a:b into a\:b, so that this ":" ends no field.
            if (std::string("#$*:@\\").find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
        return out;
    };
    std::string body = "$" + sender + ":" + type + ":" + escape(name) + ":";
    for (const std::string& t : tokens)
        body += escape(t) + ":";
    std::string packet = "#" + body;
    if (checksum) {
        // The XOR runs over the escaped body and leaves out "#": sender CAM, type C, name ISO and
        // token 800 give "#$CAM:C:ISO:800:*45".
        unsigned sum = 0;
        for (char c : body)
            sum ^= (unsigned char)c;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
        packet += std::string("*") + digits;
    }
    return packet + "\n";
}

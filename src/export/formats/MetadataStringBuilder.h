#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace TOVA {
class Clip;
} // namespace TOVA

// Stand-in until the export formats are built: expands the tokens between vertical bars of a pattern with a
// clip's metadata. Knowing no token yet, it leaves the text outside the bars and drops every token.
class MetadataStringBuilder
{
public:
    static std::string expandString2(std::string const& pattern, boost::shared_ptr<TOVA::Clip> const&,
                                     unsigned long, unsigned long, unsigned long)
    {
        std::string out;
        bool inToken = false;
        for (char c : pattern) {
            if (c == '|')
                inToken = !inToken;
            else if (!inToken)
                out += c;
        }
        return out;
    }
};

/*
 * Keeps a registry in memory as one flat, sorted map from full key path to named values, and can
 * mirror it to a text file. The tree exists only in the path prefixes, so writes add missing
 * parents themselves and subtree operations compare prefixes. A change is checked for a valid path
 * and for denied parts, applied to the map and then handed to Commit, which CFileRegistry
 * overrides to rewrite its file. Load goes the other way, through FromText, which reads the form
 * ToText writes.
 */
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// True when key is `base` or lies under it.
bool AtOrUnder(const std::string& key, const std::string& base) {
    if (key.size() < base.size() || !SameNoCase(key.substr(0, base.size()), base)) return false;
    // The character after the prefix must be a separator, or "A\BC" would count as lying under
    // "A\B".
    return key.size() == base.size() || key[base.size()] == '\\';
}

// Tabs and line feeds delimit fields and lines in the text form, so they may not appear raw in a
// name or value. The backslash is doubled so that Unescape can tell it from the start of an
// escape.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string* out) {
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the field has none
        // and makes the text invalid.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': *out += '\\'; break;
            case 't': *out += '\t'; break;
            case 'r': *out += '\r'; break;
            case 'n': *out += '\n'; break;
            case '@': *out += '@'; break;
            default: return false;
        }
    }
    return true;
}

// A bare "@" stands for the default value, so a value really named "@" is written as "\@", which
// Unescape turns back into "@".
std::string NameField(const std::string& name) {
    if (name.empty()) return "@";
    return name == "@" ? "\\@" : Escape(name);
}

}  // namespace

// Fills the map directly rather than through CreateKey, so no Commit runs during construction and
// a CFileRegistry does not write its file before Load.
CRegistry::CRegistry() {
    for (const char* key : {"HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT\\CLSID", "HKEY_CLASSES_ROOT\\Interface",
                            "HKEY_CLASSES_ROOT\\TypeLib"})
        m_keys.emplace(key, Values());
}

// Orders by ASCII-lowered bytes, compared as unsigned so that bytes above 0x7F sort last. When one
// string is a prefix of the other the shorter comes first, which puts a parent before its subkeys.
bool CRegistry::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Requires non-empty path components and no control characters. ToText writes keys unescaped, so a
// tab or line feed in one would break the text form.
bool CRegistry::ValidKey(const std::string& key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\' || key.find("\\\\") != std::string::npos)
        return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool CRegistry::Denied(const std::string& key) const {
    for (const std::string& d : m_denied)
        if (AtOrUnder(key, d)) return true;
    return false;
}

LONG CRegistry::CreateKey(const std::string& key) {
    if (!ValidKey(key)) return ERROR_INVALID_PARAMETER;
    // An existing key is a success even in a denied part, because nothing changes and no Commit is
    // needed.
    if (m_keys.count(key)) return ERROR_SUCCESS;
    if (Denied(key)) return ERROR_ACCESS_DENIED;
    // Adds each parent from the top: for "A\B\C" first "A", then "A\B". Since emplace leaves an
    // existing entry alone, parents keep their values.
    for (size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
        m_keys.emplace(key.substr(0, pos), Values());
    m_keys.emplace(key, Values());
    return Commit();
}

LONG CRegistry::SetValue(const std::string& key, const std::string& name, const std::string& data) {
    if (!ValidKey(key)) return ERROR_INVALID_PARAMETER;
    if (Denied(key)) return ERROR_ACCESS_DENIED;
    if (!m_keys.count(key)) {
        for (size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
            m_keys.emplace(key.substr(0, pos), Values());
    }
    m_keys[key][name] = data;
    return Commit();
}

// A missing key and a missing value give the same error, and data is then left untouched. A null
// data just tests for the value.
LONG CRegistry::QueryValue(const std::string& key, const std::string& name, std::string* data) const {
    const auto k = m_keys.find(key);
    if (k == m_keys.end()) return ERROR_FILE_NOT_FOUND;
    const auto v = k->second.find(name);
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    if (data) *data = v->second;
    return ERROR_SUCCESS;
}

LONG CRegistry::DeleteTree(const std::string& key) {
    if (!m_keys.count(key)) return ERROR_FILE_NOT_FOUND;
    if (Denied(key)) return ERROR_ACCESS_DENIED;
    // Scans the whole map because a subtree need not be contiguous: '-' sorts before the
    // backslash, so "A\B-x" falls between "A\B" and "A\B\C".
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (AtOrUnder(it->first, key))
            it = m_keys.erase(it);
        else
            ++it;
    }
    return Commit();
}

bool CRegistry::KeyExists(const std::string& key) const { return m_keys.count(key) != 0; }

std::vector<std::string> CRegistry::SubKeys(const std::string& key) const {
    std::vector<std::string> names;
    for (const auto& k : m_keys) {
        // Past the key and its separator, a further backslash means a deeper level: under "A",
        // "A\B" yields "B" while "A\B\C" is skipped. The names are copies, so a caller may delete
        // keys while looping over them.
        if (k.first.size() > key.size() && AtOrUnder(k.first, key) &&
            k.first.find('\\', key.size() + 1) == std::string::npos)
            names.push_back(k.first.substr(key.size() + 1));
    }
    return names;
}

bool CRegistry::SameContents(const CRegistry& other) const {
    if (m_keys.size() != other.m_keys.size()) return false;
    // Both maps use the same ordering, so equal contents line up entry by entry. The size checks
    // keep the second iterator from running past its end. Names ignore case, but data must match
    // exactly.
    for (auto a = m_keys.begin(), b = other.m_keys.begin(); a != m_keys.end(); ++a, ++b) {
        if (!SameNoCase(a->first, b->first) || a->second.size() != b->second.size()) return false;
        for (auto x = a->second.begin(), y = b->second.begin(); x != a->second.end(); ++x, ++y)
            if (!SameNoCase(x->first, y->first) || x->second != y->second) return false;
    }
    return true;
}

std::string CRegistry::ToText() const {
    std::string out;
    for (const auto& k : m_keys) {
        out += k.first + "\n";
        for (const auto& v : k.second) out += k.first + "\t" + NameField(v.first) + "\t" + Escape(v.second) + "\n";
    }
    return out;
}

bool CRegistry::FromText(const std::string& text) {
    // Parsing goes into a local map that replaces m_keys only at the very end, which is what keeps
    // the contents unchanged on failure.
    std::map<std::string, Values, NoCaseLess> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        const std::string key = line.substr(0, tab);
        if (!ValidKey(key)) return false;
        Values& values = keys[key];
        if (tab == std::string::npos) continue;
        const size_t tab2 = line.find('\t', tab + 1);
        if (tab2 == std::string::npos) return false;
        const std::string nameField = line.substr(tab + 1, tab2 - tab - 1);
        std::string name, data;
        // For "@" the name stays empty, which is how the default value is stored.
        if (nameField != "@" && !Unescape(nameField, &name)) return false;
        if (!Unescape(line.substr(tab2 + 1), &data)) return false;
        values[name] = data;
    }
    for (const auto& k : keys)
        if (!k.first.empty() && k.first.find('\\') != std::string::npos &&
            !keys.count(k.first.substr(0, k.first.rfind('\\'))))
            return false;  // every parent key has its own line
    m_keys = std::move(keys);
    return true;
}

LONG CFileRegistry::Load() {
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    // With no file the contents stay as they are, which for a new object means the keys the
    // constructor added.
    if (!f) return errno == ENOENT ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return ERROR_ACCESS_DENIED;
    return FromText(text) ? ERROR_SUCCESS : ERROR_BADDB;
}

LONG CFileRegistry::Commit() {
    const std::string temp = m_path + ".tmp";
    {
        // The inner block closes the stream before the rename, so the temporary file is complete
        // when it takes the real name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return ERROR_WRITE_FAULT;
        out << ToText();
        // Forces buffered data out so that a write error shows in the stream state before the old
        // file is replaced.
        out.flush();
        if (!out) return ERROR_WRITE_FAULT;
    }
    if (std::rename(temp.c_str(), m_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// Checks the include structure of the sources:
//  - no include cycle between components (a component is a header with its source file, so
//    a.cpp including b.h and b.cpp including a.h is a cycle even though no header includes
//    itself);
//  - no quoted include that climbs out of the folders ("../"), which would step around the
//    include roots that keep the layers apart;
//  - a private folder (--private src/platform/data/sqlite) is included from inside its parent
//    folder only; src/ elsewhere may not reach it (tests, tools and benchmarks may).
//
//   kelo-check-includes <source root> [--private <folder>]... [folder...]
//                                                      (folders default to the project's own)
//
// Quoted includes are looked up beside the including file, then under src/, then under tests/
// (the spellings the build's include roots give); includes that find nothing there (system,
// generated) are not the project's and are skipped. Exit status 0 when the structure holds,
// 1 with every cycle and every climbing include listed otherwise.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string header; // as written
    std::string source; // the including file, relative to the root
    int line = 0;
};

struct Edge {
    std::string to;    // component included
    std::string where; // "file:line" of the include
};

bool IsSourceFile(const fs::path& path) {
    static const std::set<std::string> extensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
    return extensions.count(path.extension().string()) > 0;
}

// The file a quoted include names, relative to the root; empty when it is not one of ours.
std::string Resolve(const fs::path& root, const fs::path& includer, const std::string& header) {
    const fs::path candidates[] = {includer.parent_path() / header, fs::path("src") / header,
                                   fs::path("tests") / header};
    for (const fs::path& candidate : candidates) {
        const fs::path normal = candidate.lexically_normal();
        if (fs::is_regular_file(root / normal)) return normal.generic_string();
    }
    return {};
}

std::string Component(const std::string& file) {
    return fs::path(file).replace_extension().generic_string();
}

std::vector<Include> ReadIncludes(const fs::path& root, const std::string& file) {
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> result;
    std::ifstream in(root / file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch match;
        if (std::regex_search(text, match, quoted)) result.push_back({match[1].str(), file, line});
    }
    return result;
}

// Strongly connected components of more than one member (Tarjan).
std::vector<std::vector<std::string>> Cycles(const std::map<std::string, std::vector<Edge>>& graph) {
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> result;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (auto it = graph.find(v); it != graph.end())
            for (const Edge& e : it->second) {
                if (!index.count(e.to)) {
                    visit(e.to);
                    low[v] = std::min(low[v], low[e.to]);
                } else if (onStack.count(e.to)) {
                    low[v] = std::min(low[v], index[e.to]);
                }
            }
        if (low[v] != index[v]) return;
        std::vector<std::string> members;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            members.push_back(w);
        } while (w != v);
        if (members.size() > 1) {
            std::sort(members.begin(), members.end());
            result.push_back(members);
        }
    };
    for (const auto& [v, edges] : graph)
        if (!index.count(v)) visit(v);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kelo-check-includes <source root> [folder...]\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> folders, privateFolders;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--private" && i + 1 < argc)
            privateFolders.push_back(fs::path(argv[++i]).lexically_normal().generic_string());
        else
            folders.push_back(argv[i]);
    }
    if (folders.empty()) folders = {"src", "interpreter", "tests", "tools", "bench", "fuzz"};
    const auto inside = [](const std::string& file, const std::string& folder) {
        return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
               file[folder.size()] == '/';
    };

    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());

    int problems = 0;
    std::map<std::string, std::vector<Edge>> graph;
    for (const std::string& file : files) {
        const std::string from = Component(file);
        graph[from];
        for (const Include& include : ReadIncludes(root, file)) {
            const std::string where = include.source + ":" + std::to_string(include.line);
            if (include.header.find("..") != std::string::npos) {
                std::cout << where << ": \"" << include.header
                          << "\" climbs out of its folder; spell it from its include root\n";
                ++problems;
                continue;
            }
            const std::string target = Resolve(root, file, include.header);
            if (target.empty() || Component(target) == from) continue;
            for (const std::string& folder : privateFolders) {
                const std::string parent = fs::path(folder).parent_path().generic_string();
                if (inside(target, folder) && inside(file, "src") && !inside(file, parent)) {
                    std::cout << where << ": \"" << include.header << "\" is private to " << parent << "\n";
                    ++problems;
                }
            }
            graph[from].push_back({Component(target), where});
        }
    }

    for (const std::vector<std::string>& cycle : Cycles(graph)) {
        ++problems;
        std::cout << "include cycle among " << cycle.size() << " components:\n";
        const std::set<std::string> members(cycle.begin(), cycle.end());
        for (const std::string& component : cycle)
            for (const Edge& e : graph[component])
                if (members.count(e.to))
                    std::cout << "  " << component << " -> " << e.to << "  (" << e.where << ")\n";
    }

    if (problems) return 1;
    std::cout << "No include cycle among the " << graph.size() << " components of " << files.size()
              << " files\n";
    return 0;
}

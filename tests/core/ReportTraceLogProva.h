#pragma once
// The trace log switched on into a scratch folder while alive, and the messages of its lines
// with one label, for the tests of the print-server client.
#include "core/TKLVaskLogger.h"
#include "fixtures/TextFiles.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <string>
#include <vector>

namespace reporttest {

class TraceLog {
public:
    TraceLog() {
        TKLVaskLogger::FreeInstances();
        auto& logger = TKLVaskLogger::GetInstance();
        logger.SetActive(true);
        logger.SetThreshold(TKLLoggerLevel::Trace);
        logger.Init("report-", folder_.Path(), "trace.log");
    }
    ~TraceLog() { TKLVaskLogger::FreeInstances(); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // The messages of the lines labelled `label`, in order.
    std::vector<std::string> Messages(const std::string& label = "TReportKelo") const {
        const std::string text = fixtures::ReadFile(TKLVaskLogger::GetInstance().FileName());
        const std::string marker = " | " + label + " | ";
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t at = line.find(marker);
            if (at != std::string::npos) out.push_back(line.substr(at + marker.size()));
            start = end + 2;
        }
        return out;
    }
    // Every message of the lines labelled `label`, one after the other.
    std::string Text(const std::string& label = "TReportKelo") const {
        std::string all;
        for (const auto& m : Messages(label))
            all += m + "\n";
        return all;
    }

private:
    rtl_test::ScratchFolder folder_;
};

} // namespace reporttest

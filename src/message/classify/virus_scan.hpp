#pragma once

#include "message/model/class_result.hpp"
#include "message/model/message.hpp"

namespace VORNSDK {

class CAVEngine;
class CSession;
class CSessionBroker;

// The virus scan of a message that has been classified.
class MessageVirusScan {
public:
    MessageVirusScan(CAVEngine& engine, CSessionBroker& broker) : engine_(engine), broker_(broker) {}

    // Scans where the settings ask for it, enters the detections in the result, and reports them to the Center. A scan
    // that fails leaves the result without a list. Throws CCommError when no centre can be reached.
    void HandleMessageScanning(CSession& session, const CMessage& message, CClass& result, bool isAsync) const;

private:
    void ScanMessageWithAV(const CMessage& message, CClass& result) const;

    CAVEngine& engine_;
    CSessionBroker& broker_;
};

}  // namespace VORNSDK

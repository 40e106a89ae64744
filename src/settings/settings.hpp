#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "kwb/base/ref_count.hpp"
#include "settings/category/settings_block.hpp"
#include "settings/config/configuration.hpp"
#include "settings/ext/ext_settings.hpp"
#include "settings/ticket_info.hpp"
#include "vornsdk/ptr.hpp"

namespace VORNSDK {

// The host's configuration paired with what the Center sent at one login. Immutable: any number of threads may read
// it, and references into it last as long as the object. A later login makes a new one.
//
// A value that only one side has is read from Config() or Ext(). For one that both have, use its getter here.
class CSettings final : public kwb::CRefCountNumber {
public:
    // The configuration, with the Center's side at its defaults. Throws as Configuration::Parse does.
    static CPtr<CSettings> Create(std::string_view connectionString);

    // The same configuration with the body of a settings reply, which is consumed from the stream: the settings
    // block, then the extended settings. Both raise reqio_exception.
    CPtr<CSettings> WithCenterSettings(QVStream& stream) const;
    CPtr<CSettings> WithTicket(std::string_view ticketText) const;
    // The same with other extended settings.
    CPtr<CSettings> WithExtSettings(CExtSettings ext) const;

    // Writes what WithCenterSettings reads.
    void WriteCenterSettings(QVStream& stream) const;

    const Configuration& Config() const { return *config_; }
    const CExtSettings& Ext() const { return *ext_; }
    const CSettingsBlock& Categories() const { return *categories_; }
    // Empty unless WithTicket made this object or one that it came from.
    const kwb::CSmartPtr<const CTicketInfo>& Ticket() const { return ticket_; }

    // One switch for the whole process: the engine created last decides.
    static bool BlocksFirstAuthentication();
    bool IsSleepModeEnabled() const;

    // Message classification.
    bool IsAntiSpamEnabled() const;
    bool IsVodEnabled() const;
    bool IsRPDEnabled() const;
    bool ExposesVtlVirus() const;
    bool EvaluatesVodAsSpam() const;
    float GetShortCircuitThreshold() const;
    uint32_t GetImageQueryMode() const;
    uint32_t GetMaxFilesToExtractFromArchive() const;
    uint32_t GetMaxKbToExtractPerArchivedFile() const;
    const std::string& GetNDR2Prefix() const { return ext_->ndr.prefix; }
    const std::string& GetNDR2Add() const { return ext_->ndr.add; }
    size_t MatchSubjectPrefix(std::u16string_view subject) const { return categories_->subjectPrefixes.Match(subject); }

    // IP reputation. A tag's score is the configuration's, else the Center's, else 0.
    bool IsIPRepRBLEnabled() const;
    float GetIPRepRBLTagScore(std::string_view tag) const;

    // Rules.
    bool IsProactivePatternsEnabled() const;
    bool IsLocalViewEnabled() const;
    bool IsLocalViewCustomRulesEnabled() const;
    LocalViewThresholds GetLocalViewThresholds() const;
    const std::string& GetSWCustomRulesDistributionUrl() const;
    const std::string& GetLocalCustomRulesDistributionUrl() const;
    const std::string& GetRulesDescriptionUrl() const;
    std::chrono::minutes GetRulesDescriptionRefreshInterval() const;
    const std::string& GetCustomRulesFilePath() const { return config_->folders.customRules; }
    const std::string& GetSenderHeaders() const { return config_->rules.senderHeaders; }

    // URL categorisation. Here and below, every interval is at least one minute.
    bool IsStrongTLDValidationEnabled() const;
    bool IsCustomCategoriesEnabled() const;
    const std::string& GetCustomCategoriesUrl() const;
    std::chrono::minutes GetCustomCategoriesRefreshInterval() const;
    std::chrono::minutes GetCustomCategoriesFullRefreshInterval() const;
    const std::string& GetCustomCategoriesReplKitUrl() const;
    std::chrono::minutes GetCustomCategoriesReplKitRefreshInterval() const;
    UrlFilesMode GetCustomCategoriesUrlFilesMode() const;

    // Virus scanning.
    bool IsAVEnabled() const;
    const std::string& GetAVUpdateUrl() const;
    std::chrono::minutes GetAVUpdateInterval() const;
    std::chrono::minutes GetAVFullUpdateInterval() const;  // The exception: 0 means never.
    bool IsAVIncrementalUpdateEnabled() const;
    bool IsAV2VodEnabled() const;
    bool AddsAVNamesToRefId() const;
    bool RunsAVIfSpam() const;
    bool IsInRunAVIfSpamClassifications(int32_t spamClass) const;
    bool IsLogVirusTransactionsEnabled() const;

private:
    explicit CSettings(Configuration config);
    CPtr<CSettings> Copy() const;

    std::shared_ptr<const Configuration> config_;
    std::shared_ptr<const CSettingsBlock> categories_;
    std::shared_ptr<const CExtSettings> ext_;
    kwb::CSmartPtr<const CTicketInfo> ticket_;
};

}  // namespace VORNSDK

#include "settings/settings.hpp"

#include <atomic>
#include <utility>

namespace VORNSDK {

namespace {

std::atomic<bool> blockFirstAuthentication{true};

}  // namespace

CSettings::CSettings(Configuration config)
    : config_(std::make_shared<const Configuration>(std::move(config))),
      categories_(std::make_shared<const CSettingsBlock>(config_->classification.hashMask)),
      ext_(std::make_shared<const CExtSettings>()) {}

CPtr<CSettings> CSettings::Create(std::string_view connectionString) {
    CPtr<CSettings> settings = new CSettings(Configuration::Parse(connectionString));
    blockFirstAuthentication = settings->Config().connection.blockFirstAuthentication;
    return settings;
}

bool CSettings::BlocksFirstAuthentication() { return blockFirstAuthentication; }

CPtr<CSettings> CSettings::Copy() const { return kwb::MakeRef<CSettings>(*this); }

CPtr<CSettings> CSettings::WithCenterSettings(QVStream& stream) const {
    auto categories = std::make_shared<CSettingsBlock>(config_->classification.hashMask);
    categories->Read(stream);
    CPtr<CSettings> next = WithExtSettings(CExtSettings::Read(stream));
    next->categories_ = std::move(categories);
    return next;
}

CPtr<CSettings> CSettings::WithExtSettings(CExtSettings ext) const {
    CPtr<CSettings> next = Copy();
    next->ext_ = std::make_shared<const CExtSettings>(std::move(ext));
    return next;
}

CPtr<CSettings> CSettings::WithTicket(std::string_view ticketText) const {
    CPtr<CSettings> next = Copy();
    next->ticket_ = CTicketInfo::Parse(ticketText);
    return next;
}

void CSettings::WriteCenterSettings(QVStream& stream) const {
    categories_->Write(stream);
    ext_->Write(stream);
}

}  // namespace VORNSDK

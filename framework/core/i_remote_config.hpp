#pragma once

#include <string>

namespace Fennowcraft {

// A remotely configured value: the name it is configured under and a check of the value
// received. Offered to code built on the framework; the framework itself uses none.
class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    virtual std::string FieldName() const = 0;
    virtual bool SanityCheck() = 0;

protected:
    IRemoteConfig() = default;
    IRemoteConfig(const IRemoteConfig&) = default;
    IRemoteConfig& operator=(const IRemoteConfig&) = default;
};

}  // namespace Fennowcraft

#pragma once

#include "platform/Process.h"

#include <memory>

namespace kestrova::test
{

//! Installs a recording document opener for the lifetime of the object.
class OpenerScope
{
public:
    OpenerScope()
    {
        auto opener = std::make_unique<RecordingDocumentOpener>();
        recorder = opener.get();
        m_previous = DocumentOpener::install(std::move(opener));
    }
    ~OpenerScope() { DocumentOpener::install(std::move(m_previous)); }
    OpenerScope(const OpenerScope &) = delete;
    OpenerScope &operator=(const OpenerScope &) = delete;

    RecordingDocumentOpener *recorder = nullptr;

private:
    std::unique_ptr<DocumentOpener> m_previous;
};

} // namespace kestrova::test

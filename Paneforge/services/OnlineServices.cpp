// OnlineServices: the Linux facts behind the service client (see the header for their sources).
#include "services/OnlineServices.h"

#include "platform/QtMachineIdentity.h"
#include "platform/TraceLog.h"
#include "services/ServiceAddress.h"

#include <QSysInfo>

#include <chrono>

OnlineServices::OnlineServices(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_build(BuildSettings::fromEnvironment())
    , m_http(QtHttpClient::Options::fromEnvironment(), m_deps.trace)
    , m_usage(LocalUsageReporter::Dependencies{
          m_http, m_deps.trace, [] { return std::chrono::system_clock::now(); },
          LocalUsageReporter::Options{LocalUsageReporter::defaultFolder(),
                                      m_build.usageCollectorAddress, PANEFORGE_VERSION}})
    , m_comUtil(ComUtil::Dependencies{
          m_http, m_deps.settings, m_build,
          ApplicationInfo{PANEFORGE_VERSION, "com.brightfen.Paneforge", "Paneforge"},
          [] { return LocaleName::fromEnvironment(); },
          [] { return QtMachineIdentity::applicationSpecificId(); },
          QSysInfo::prettyProductName().toStdString(), m_deps.localize, m_deps.output,
          m_deps.trace})
    , m_prompts(UpdatePrompts::Dependencies{m_comUtil, m_deps.settings, m_usage, m_alerts,
                                            m_browser, m_deps.localize, m_deps.trace}) {}

void OnlineServices::openToolsPage() {
    const std::string address = m_comUtil.currentToolsPageAddress();
    if (Expected<std::string> checked = ServiceAddress::check(address); !checked) {
        m_deps.trace.write("tools page not opened: " + checked.error().description);
        return;
    }
    if (!m_browser.open(address))
        m_deps.trace.write("the browser did not open the tools page");
}

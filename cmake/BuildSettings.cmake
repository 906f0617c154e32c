# Build settings compiled into the program; each can be overridden at run time by the
# environment variable named beside it (see services/BuildSettings).
set(PANEFORGE_API_BASE_ADDRESS "https://api.paneforge.invalid" CACHE STRING "Update service host (PANEFORGE_API_BASE_ADDRESS)")
set(PANEFORGE_REPORT_BASE_ADDRESS "https://report.paneforge.invalid" CACHE STRING "Reporting service host (PANEFORGE_REPORT_BASE_ADDRESS)")
set(PANEFORGE_WEB_BASE_ADDRESS "https://www.paneforge.invalid" CACHE STRING "Web site host (PANEFORGE_WEB_BASE_ADDRESS)")
set(PANEFORGE_TOOLS_PAGE_ADDRESS "https://www.paneforge.invalid/tools" CACHE STRING "Tools page (PANEFORGE_TOOLS_PAGE_ADDRESS)")
set(PANEFORGE_REGIONAL_TOOLS_PAGE_ADDRESS "https://cn.paneforge.invalid/tools" CACHE STRING "Tools page for region cn (PANEFORGE_REGIONAL_TOOLS_PAGE_ADDRESS)")
set(PANEFORGE_USAGE_COLLECTOR_ADDRESS "" CACHE STRING "Usage event collector; empty sends nothing (PANEFORGE_USAGE_COLLECTOR_ADDRESS)")
set(PANEFORGE_APPLICATION_SECRET "00000000-0000-0000-0000-000000000000" CACHE STRING "Usage service application secret")

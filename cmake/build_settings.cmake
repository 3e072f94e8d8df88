# Build settings the application reads as compiled-in constants.
set(TILLORA_VERSION "1.0.0+14" CACHE STRING "Version shown in logs and the about page")
set(TILLORA_TENANT_URL_TEMPLATE "https://{tenant}.tillora.app/api/v1"
    CACHE STRING "Restaurant API root; {tenant} is replaced by the restaurant code")
set(TILLORA_CENTRAL_API_URL "https://api.tillora.app/api/v1"
    CACHE STRING "Central API root (update checks)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)

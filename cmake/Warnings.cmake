# One warnings target every Paneforge library and program links.
add_library(paneforge_warnings INTERFACE)
target_compile_options(paneforge_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wsuggest-override -Wnon-virtual-dtor)

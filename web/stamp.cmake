# Writes the files of the page that depend on the build: index.html (the shell with this build's
# id, its download sizes and the loader inline, so a first visit waits on one file less) and
# sw.js (the service worker caching exactly these files).
# Run after each link: cmake -DOUT=<page folder> -DPAGE=<web source folder> -P stamp.cmake
set(_files quillbarrow.js quillbarrow.wasm quillbarrow.data sounds.json synth-worker.js quillbarrow-synth.js
  quillbarrow-synth.wasm manifest.webmanifest icon.svg icon-192.png icon-512.png icon-maskable-512.png)
# The data package's loader names the folder it was built in and a random id: both are made
# the same for the same contents (the path as the page fetches it, the id from the data).
file(READ "${OUT}/quillbarrow.js" _js)
file(SHA256 "${OUT}/quillbarrow.data" _data_hash)
string(SUBSTRING "${_data_hash}" 0 32 _data_id)
string(REPLACE "${OUT}/quillbarrow.data" "quillbarrow.data" _fixed "${_js}")
string(REGEX REPLACE "\"package_uuid\":\"[^\"]*\"" "\"package_uuid\":\"${_data_id}\"" _fixed "${_fixed}")
if(NOT _fixed STREQUAL _js)
  file(WRITE "${OUT}/quillbarrow.js.tmp" "${_fixed}")
  file(RENAME "${OUT}/quillbarrow.js.tmp" "${OUT}/quillbarrow.js")
endif()

# The id depends on the contents only (never on where or when it was built): the same sources
# give the same id, so an unchanged game keeps its cached copy.
set(_ids "")
foreach(_f quillbarrow.js quillbarrow.wasm quillbarrow.data sounds.json synth-worker.js quillbarrow-synth.js
    quillbarrow-synth.wasm manifest.webmanifest)
  file(SHA256 "${OUT}/${_f}" _h)
  string(APPEND _ids "${_h}")
endforeach()
foreach(_f site/index.html site/loader.js sw.js.in)
  file(SHA256 "${PAGE}/${_f}" _h)
  string(APPEND _ids "${_h}")
endforeach()
string(SHA256 _id "${_ids}")
string(SUBSTRING "${_id}" 0 16 QB_BUILD_ID)
file(SIZE "${OUT}/quillbarrow.wasm" _wasm)
file(SIZE "${OUT}/quillbarrow.data" _data)
file(SIZE "${OUT}/sounds.json" _sounds)
file(SIZE "${OUT}/quillbarrow-synth.wasm" _synth)
set(QB_FILES "'./'")
set(_list "'./'")
foreach(_f IN LISTS _files)
  string(APPEND QB_FILES ", '${_f}'")
endforeach()
set(_info "window.qbBuild = {id: '${QB_BUILD_ID}', files: [${QB_FILES}], sizes: {'quillbarrow.wasm': ${_wasm}, 'quillbarrow.data': ${_data}, 'sounds.json': ${_sounds}, 'quillbarrow-synth.wasm': ${_synth}}};")
file(READ "${PAGE}/site/index.html" _html)
file(READ "${PAGE}/site/loader.js" _loader)
string(REPLACE "<script src=\"build-info.js\"></script>" "<script>\n// This build's id, files and download sizes (written at build time).\n${_info}\n</script>" _html "${_html}")
string(REPLACE "<script src=\"loader.js\"></script>" "<script>\n${_loader}</script>" _html "${_html}")
file(WRITE "${OUT}/index.html.tmp" "${_html}")
file(RENAME "${OUT}/index.html.tmp" "${OUT}/index.html")
file(REMOVE "${OUT}/build-info.js" "${OUT}/loader.js")
configure_file("${PAGE}/sw.js.in" "${OUT}/sw.js" @ONLY)

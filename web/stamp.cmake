# Writes the files of the page that depend on the build: build-info.js (the build id and the
# download sizes for the progress bar) and sw.js (the service worker caching exactly these files).
# Run after each link: cmake -DOUT=<page folder> -DPAGE=<web source folder> -P stamp.cmake
set(_files index.html loader.js build-info.js quillbarrow.js quillbarrow.wasm quillbarrow.data
  sounds.json synth-worker.js quillbarrow-synth.js quillbarrow-synth.wasm
  manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(_ids "")
foreach(_f quillbarrow.js quillbarrow.wasm quillbarrow.data index.html loader.js sounds.json synth-worker.js)
  file(SHA256 "${OUT}/${_f}" _h)
  string(APPEND _ids "${_h}")
endforeach()
string(SHA256 _id "${_ids}")
string(SUBSTRING "${_id}" 0 16 QB_BUILD_ID)
file(SIZE "${OUT}/quillbarrow.wasm" _wasm)
file(SIZE "${OUT}/quillbarrow.data" _data)
file(SIZE "${OUT}/sounds.json" _sounds)
file(SIZE "${OUT}/quillbarrow-synth.wasm" _synth)
file(WRITE "${OUT}/build-info.js.tmp"
  "// Generated at build time: this build's id and download sizes.\n"
  "window.qbBuild = {id: '${QB_BUILD_ID}', sizes: {'quillbarrow.wasm': ${_wasm}, 'quillbarrow.data': ${_data}, 'sounds.json': ${_sounds}, 'quillbarrow-synth.wasm': ${_synth}}};\n")
file(RENAME "${OUT}/build-info.js.tmp" "${OUT}/build-info.js")
set(QB_FILES "'./'")
foreach(_f IN LISTS _files)
  string(APPEND QB_FILES ", '${_f}'")
endforeach()
configure_file("${PAGE}/sw.js.in" "${OUT}/sw.js" @ONLY)

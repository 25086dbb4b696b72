# Writes the service worker from its template: the site's files, and a version made of what
# they hold. Run as: cmake -DSITE=DIR -DFILES=a;b -DTEMPLATE=sw.js -DOUTPUT=FILE -P this
set(contents "")
set(listed "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  string(APPEND listed "  '${file}',\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 ZELVANE_SITE_VERSION)
set(ZELVANE_SITE_FILES "${listed}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

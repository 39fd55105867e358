# Installs the Debian packages that the build, the tests and the example
# need, when any is missing. Sourced by the other scripts.
zeqx_packages="cmake ninja-build g++ pkg-config libpugixml-dev libsqlite3-dev sqlite3 \
libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils python3 locales \
libzip-dev zipcmp zipmerge ziptool libxlsxwriter-dev python3-openpyxl python3-docx \
libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils fonts-wqy-zenhei clang libclang-rt-14-dev"

zeqx_install_deps() {
  local missing=""
  for p in $zeqx_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

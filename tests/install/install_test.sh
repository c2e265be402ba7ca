#!/usr/bin/env bash
# Installs the built project into a scratch prefix and uses it as other
# projects would: the installed files and their names, the symbols the shared
# libraries export, programs of their own built through find_package(fi) in C
# and in C++ and through pkg-config with cc, against the shared and the static
# libraries, linked in either order, with the bundled host and with a host of
# their own. Every case runs; the test fails if any of them does.
#   install_test.sh BUILD_DIR SAMPLE_PNG OWN_HOST_SOURCE
set -uo pipefail
build=$1 sample=$2 own_host=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected="1574 PNG image"
failures=0

pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# check NAME COMMAND...: runs the command quietly, keeping its output for a failure.
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then pass "$name"; else fail "$name"; sed 's/^/     /' "$work/out" | tail -20; fi
}
# runs_app PROGRAM: the program names the sample as a PNG.
runs_app() { [ "$("$1" "$sample")" = "$expected" ]; }

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
shared=OFF static=OFF
[ "$(cache BUILD_SHARED_LIBS)" = ON ] && shared=ON
{ [ "$(cache FI_BUILD_STATIC)" = ON ] || [ $shared = OFF ]; } && static=ON
version=$(cache CMAKE_PROJECT_VERSION)
major=${version%%.*}
echo "shared libraries: $shared, static libraries: $static, version $version"

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/out" 2>&1; then
  cat "$work/out"
  exit 1
fi
libdir=$(dirname "$(find "$prefix" -name libfi_host.* -print -quit)")

# --- The installed libraries: Debian's names, the SONAME, the archives.
for lib in fi fi_host; do
  if [ $shared = ON ]; then
    check "lib$lib.so -> lib$lib.so.$major -> lib$lib.so.$version" \
      test "$(readlink "$libdir/lib$lib.so")" = "lib$lib.so.$major" -a \
           "$(readlink "$libdir/lib$lib.so.$major")" = "lib$lib.so.$version" -a -f "$libdir/lib$lib.so.$version"
    check "lib$lib.so.$version has SONAME lib$lib.so.$major" \
      bash -c "readelf -d '$libdir/lib$lib.so.$version' | grep -q 'SONAME.*\[lib$lib.so.$major\]'"
  fi
  if [ $static = ON ]; then check "lib$lib.a installed" test -f "$libdir/lib$lib.a"; fi
done

# --- The runtime component, a distribution's library package: the versioned
# shared libraries and nothing else.
if [ $shared = ON ]; then
  cmake --install "$build" --prefix "$work/runtime" --component runtime >/dev/null
  check "the runtime component holds lib*.so.$major* alone, four of them" \
    bash -c "cd '$work/runtime' && [ \$(find . -type f -o -type l | wc -l) = 4 ] &&
             ! find . -type f -o -type l | grep -v -E '/lib(fi|fi_host)\.so\.$major(\.|\$)'"
fi

# --- Exported symbols: exactly the functions the installed headers mark FI_API.
if [ $shared = ON ]; then
  grep -h '^FI_API' "$prefix"/include/fi/*.h | sed 's/(.*//; s/.*[ *]//' | sort >"$work/declared"
  : >"$work/exported"
  for lib in fi fi_host; do
    nm -D --defined-only "$libdir/lib$lib.so.$version" | awk '{print $NF}' | sed 's/@.*//' | sort >"$work/$lib.syms"
    check "lib$lib.so exports only FI*, IO*, UT* names" bash -c "! grep -v -E '^(FI|IO|UT)' '$work/$lib.syms'"
    cat "$work/$lib.syms" >>"$work/exported"
  done
  check "libfi.so exports only FI* names, libfi_host.so only IO* and UT*" \
    bash -c "! grep -v '^FI' '$work/fi.syms' && ! grep '^FI' '$work/fi_host.syms'"
  sort -o "$work/exported" "$work/exported"
  check "the two libraries export each FI_API function of the headers, once, and nothing else" \
    diff "$work/declared" "$work/exported"
fi

# --- CMake: find_package(fi) from a C project and from a C++ one; the
# consumer builds one program per way of linking.
for language in C CXX; do
  dir=$work/cmake-$language
  if cmake -S "$here/consumer" -B "$dir" -DCMAKE_PREFIX_PATH="$prefix" -DCONSUMER_LANGUAGE=$language \
       -DOWN_HOST_SOURCE="$own_host" >"$work/out" 2>&1 && cmake --build "$dir" >>"$work/out" 2>&1; then
    pass "CMake $language consumer builds"
  else
    fail "CMake $language consumer builds"
    sed 's/^/     /' "$work/out" | tail -30
    continue
  fi
  for case in $(tr ';' ' ' <"$dir/cases.txt"); do
    name=${case%%=*} links=${case#*=}
    if [[ $name == own_host* ]]; then
      check "CMake $language, $links with a host of its own" "$dir/$name"
    elif [[ $name == module_* ]]; then
      check "CMake $language, a module on $links, loaded with RTLD_LOCAL" \
        bash -c "[ \"\$('$dir/loader' '$dir/$name.so' '$sample')\" = '$expected' ]"
    else
      check "CMake $language, $links" runs_app "$dir/$name"
    fi
  done
done
check "find_package(fi COMPONENTS no_such_part) fails" \
  bash -c "! cmake -S '$here/missing_component' -B '$work/missing' -DCMAKE_PREFIX_PATH='$prefix'"

# --- pkg-config with cc: fi-host (libfi with the bundled host) and fi (libfi
# for a program with its own host). A static link asks for --static and links
# statically; a shared one finds the libraries by a run path.
export PKG_CONFIG_PATH=$libdir/pkgconfig
pc() { pkg-config "$@"; }
check "fi.pc and fi-host.pc name no C++ runtime for a shared link" \
  bash -c "! pkg-config --libs fi fi-host | grep -q stdc++"
# link NAME SOURCE CC_FLAGS PKG_CONFIG_ARGS...
link() {
  local name=$1 source=$2 flags=$3
  shift 3
  # shellcheck disable=SC2046,SC2086  # the flags are words
  cc $flags "$source" -o "$work/$name" $(pc --cflags --libs "$@")
}
if [ $shared = ON ]; then
  for packages in "fi-host" "fi fi-host"; do
    check "pkg-config $packages, shared" link pc-shared "$here/consumer/app.c" "-Wl,-rpath,$libdir" $packages
    check "pkg-config $packages, shared: runs" runs_app "$work/pc-shared"
  done
  check "pkg-config fi, shared, own host" link pc-own-shared "$own_host" "-Wl,-rpath,$libdir" fi
  check "pkg-config fi, shared, own host: runs" "$work/pc-own-shared"
fi
if [ $static = ON ]; then
  for packages in "fi-host" "fi fi-host"; do
    check "pkg-config --static $packages" link pc-static "$here/consumer/app.c" -static --static $packages
    check "pkg-config --static $packages: runs" runs_app "$work/pc-static"
  done
  check "pkg-config --static fi, own host" link pc-own-static "$own_host" -static --static fi
  check "pkg-config --static fi, own host: runs" "$work/pc-own-static"
fi

# --- The installed command line tool finds its libraries; self-contained
# (FI_FID_STATIC, where the static libraries are built), it needs none but
# the C library's.
check "installed fid runs" bash -c "'$prefix/bin/fid' '$sample' | grep -q 'PNG image (1574)'"
if [ "$(cache FI_FID_STATIC)" = ON ] && [ $static = ON ] && [ -z "$(cache FI_SANITIZE)" ]; then
  check "installed fid needs neither libfi nor libstdc++" \
    bash -c "! readelf -d '$prefix/bin/fid' | grep NEEDED | grep -E 'libfi|libstdc|libgcc_s'"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"

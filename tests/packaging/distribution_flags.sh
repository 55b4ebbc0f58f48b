# shellcheck shell=bash disable=SC2034
# The C++ compile and link flags with which three distributions build a
# package on x86-64, as their own tools give them: Debian 12's dpkg-buildflags
# (CPPFLAGS added to CXXFLAGS, as its CMake builds do; BUILD stands for the
# package's folder), Arch's makepkg.conf with LTO, its default, and Fedora's
# %optflags without Red Hat's -specs= files, which exist only there.
# Sourced by check_distro_build.sh; test_flag_forms.py reads it too.
debian_cxxflags="-g -O2 -ffile-prefix-map=BUILD=. -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2"
debian_ldflags="-Wl,-z,relro -Wl,-z,now"
arch_cxxflags="-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer -Wp,-D_GLIBCXX_ASSERTIONS -flto=auto"
arch_ldflags="-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now -Wl,-z,pack-relative-relocs -flto=auto"
fedora_cxxflags="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -march=x86-64 -mtune=generic -fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
fedora_ldflags="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -Wl,--build-id=sha1"

#!/usr/bin/env bash
# Static analysis, every finding an error:
#   clang-tidy (checks in .clang-tidy) over the library's C++ in src/ and the
#   public header, and over the command line program in cli/ and case_table/, with the flags
#   of a real build (compile_commands.json);
#   cppcheck over src/, include/, cli/ and the example host's C;
#   pyflakes and a byte-compile over the Python build tools and test scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example analysis

build=build/analysis
# The debug configuration: no link-time optimisation flags, which clang does
# not know.
cmake --preset debug -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

mapfile -t library_sources < <(git ls-files 'src/*.cpp')
mapfile -t program_sources < <(git ls-files 'cli/*.cpp' 'case_table/*.cpp')
library_sources+=("${program_sources[@]}")
echo "clang-tidy: ${#library_sources[@]} files"
# clang-tidy counts the warnings it suppressed in system headers on stderr.
# Headers: the library's own, in src/ and include/ of this checkout. The
# pattern is anchored at the checkout's path, so that a checkout that is
# itself in a folder named src (say /home/me/src/tovrak3_math) does not
# bring the program's headers under the library's rules.
checkout_pattern=$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
clang-tidy -p "$build" --quiet --header-filter="^$checkout_pattern/(src|include)/[^/]*(/[^/]*)?\$" \
    "${library_sources[@]}" 2> >(grep -v "warnings generated" >&2 || true)

echo "cppcheck: src/ include/ cli/ case_table/ examples/"
cppcheck_flags=(--enable=warning,style,performance,portability --inconclusive --error-exitcode=1
                --inline-suppr --quiet -I include -I src -I src/check)
cppcheck --language=c++ --std=c++17 "${cppcheck_flags[@]}" src include
cppcheck --language=c++ --std=c++17 "${cppcheck_flags[@]}" -I cli -I case_table "${program_sources[@]}"
cppcheck --language=c --std=c11 "${cppcheck_flags[@]}" include/tovrak3_math.h examples

mapfile -t python_files < <(git ls-files 'tools/*.py' 'tests/*.py' 'scripts/*.py')
echo "pyflakes: ${#python_files[@]} files"
/usr/bin/python3 -m pyflakes "${python_files[@]}"
for file in "${python_files[@]}"; do
    /usr/bin/python3 -c 'import ast, sys; ast.parse(open(sys.argv[1], "rb").read(), sys.argv[1])' "$file"
done
echo "static analysis: no findings"

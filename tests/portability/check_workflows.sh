#!/usr/bin/env bash
# Checks the GitHub workflows: each parses and names only presets that exist.
#   usage: tests/portability/check_workflows.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
# The system's interpreter, which has the yaml module (python3-yaml).
/usr/bin/python3 tests/portability/check_workflow.py .github/workflows/ci.yml CMakePresets.json

"""Executes a notebook with Debian's jupyter-nbconvert and its python3
kernel (ipykernel), headless, and checks that every cell ran without an
error and that every cell ending with a figure showed it as a PNG picture.
Usage: run_notebook.py NOTEBOOK"""
import base64
import json
import os
import subprocess
import sys
import tempfile

notebook = sys.argv[1]
with tempfile.TemporaryDirectory(prefix="sketra-notebook-") as folder:
    executed = os.path.join(folder, "executed.ipynb")
    subprocess.run([sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
                    "--ExecutePreprocessor.kernel_name=python3",
                    "--ExecutePreprocessor.timeout=600", "--output", executed, notebook],
                   check=True, cwd=folder)
    with open(executed) as f:
        cells = json.load(f)["cells"]

figures = 0
for index, cell in enumerate(cells):
    if cell["cell_type"] != "code":
        continue
    for output in cell.get("outputs", []):
        assert output["output_type"] != "error", (index, output)
    source = "".join(cell["source"]) if isinstance(cell["source"], list) else cell["source"]
    if source.rstrip().endswith("fig"):
        pictures = [o["data"]["image/png"] for o in cell["outputs"]
                    if o["output_type"] == "execute_result" and "image/png" in o["data"]]
        assert len(pictures) == 1, (index, cell["outputs"])
        assert base64.b64decode(pictures[0])[:8] == b"\x89PNG\r\n\x1a\n", index
        figures += 1
assert figures == 5, figures
print("the notebook ran and showed %d figures" % figures)

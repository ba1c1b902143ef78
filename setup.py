"""The compiled part of the package for pip: `sketra._core` is built by the
project's own CMake build (target sketra_python) in a folder of pip's build
tree and copied where setuptools puts extension modules. The pure-Python
part (python/sketra) and the metadata are in pyproject.toml."""
import glob
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
# setuptools' own build folders go inside the CMake build folder of a clone
# (build/), so that an in-tree build leaves nothing beside the sources.
BUILD_BASE = os.path.join("build", "pip")


class CMakeModule(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        target = os.path.abspath(self.get_ext_fullpath(ext.name))
        build_dir = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        os.makedirs(build_dir, exist_ok=True)
        configure = ["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                     "-DSKETRA_BUILD_TESTS=OFF", "-DSKETRA_BUILD_PYTHON=ON",
                     "-DPython3_EXECUTABLE=" + sys.executable]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.check_call(configure)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.check_call(["cmake", "--build", build_dir, "--target", "sketra_python",
                               "-j", jobs])
        built = glob.glob(os.path.join(build_dir, "python", "sketra", "_core*.so"))
        if len(built) != 1:
            raise RuntimeError("the CMake build made no single sketra/_core module: %r" % built)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built[0], target)


os.makedirs(os.path.join(ROOT, BUILD_BASE), exist_ok=True)
setup(ext_modules=[CMakeModule("sketra._core")],
      cmdclass={"build_ext": BuildWithCMake},
      options={"build": {"build_base": BUILD_BASE},
               "egg_info": {"egg_base": BUILD_BASE}})

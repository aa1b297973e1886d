* level 2
.model nch nmos level=2 vto=0.8 kp=5e-5 gamma=0.6 phi=0.7 tox=25n nsub=1e16 nfs=1e11 xj=0.3u vmax=5e4 ucrit=1e4 uexp=0.1 cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=3e-4 cjsw=3e-10 mj=0.5 mjsw=0.33 pb=0.8
.model pch pmos level=2 vto=-0.8 kp=2e-5 gamma=0.5 phi=0.7 tox=25n nsub=5e15 nfs=1e11 xj=0.3u vmax=3e4 ucrit=1e4 uexp=0.1 cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=5e-4 cjsw=4e-10 mj=0.5 mjsw=0.33 pb=0.8

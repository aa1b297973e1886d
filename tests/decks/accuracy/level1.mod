* level 1
.model nch nmos level=1 vto=0.8 kp=5e-5 gamma=0.6 phi=0.7 lambda=0.02 tox=25n cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=3e-4 cjsw=3e-10 mj=0.5 mjsw=0.33 pb=0.8
.model pch pmos level=1 vto=-0.8 kp=2e-5 gamma=0.5 phi=0.7 lambda=0.03 tox=25n cgso=3e-10 cgdo=3e-10 cgbo=2e-10 cj=5e-4 cjsw=4e-10 mj=0.5 mjsw=0.33 pb=0.8
